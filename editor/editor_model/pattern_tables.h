// The per-pattern tables of the editor's model: 7 pattern slots each, the
// pattern the last (slowest) index. Slots 1 to NPATT belong to the job's
// patterns; the others belong to none and keep what they hold.
// Uses: the limits and tables of this folder.
//
// The items numbered 1 to 160 are the fixed per-pattern set, in its order;
// the items per phase and pattern among them are in phase_pattern_tables.h.
// Items marked "run value" hold what a refinement run derives: the editor
// only resets, copies and moves them.
#pragma once
#include "editor/editor_model/model_limits.h"
#include "editor/editor_model/model_table.h"

namespace qv::editor_model {

// The items are kept as lists of X(...) entries, and whoever expands a list supplies X, so one
// edit here reaches every use of it. An entry gives the item number, the member name, the
// slot-dimension tag, the element type and then one to three extents, Max_Patterns last; X
// therefore has to be variadic. For example, item 45 has the extents 2 and Max_Patterns. Notes
// inside a list must be block comments: backslashes join the lines before comments are removed, so
// a double slash would swallow all the entries after it.
#define QV_EDITOR_PATTERN_FILES(X)                                                         \
  X(1, IRF_File_Name, slot_dims::Pattern_Last, Text<512>, Max_Patterns)                     \
  X(2, Data_File_Code, slot_dims::Pattern_Last, Text<512>, Max_Patterns) /* no extension */ \
  X(3, Data_File_Ext, slot_dims::Pattern_Last, Text<6>, Max_Patterns)    /* "." included */

// Switches of the pattern.
#define QV_EDITOR_PATTERN_SWITCHES(X)                                                       \
  X(4, Eval_Mode, slot_dims::Pattern_Last, int, Max_Patterns) /* run value */               \
  X(5, Cycle_Flag1, slot_dims::Pattern_Last, int, Max_Patterns) /* run value */             \
  X(6, Bkg_Coded, slot_dims::Pattern_Last, int, Max_Patterns)                               \
  X(7, Cycle_Flag2, slot_dims::Pattern_Last, int, Max_Patterns) /* run value */             \
  X(8, Ipr, slot_dims::Pattern_Last, int, Max_Patterns)                                     \
  X(9, Ppl, slot_dims::Pattern_Last, int, Max_Patterns)                                     \
  X(10, Ioc, slot_dims::Pattern_Last, int, Max_Patterns)                                    \
  X(11, Ls1, slot_dims::Pattern_Last, int, Max_Patterns)                                    \
  X(12, Ls2, slot_dims::Pattern_Last, int, Max_Patterns)                                    \
  X(13, Ls3, slot_dims::Pattern_Last, int, Max_Patterns)                                    \
  X(14, Hkl, slot_dims::Pattern_Last, int, Max_Patterns)                                    \
  X(15, Fou, slot_dims::Pattern_Last, int, Max_Patterns)                                    \
  /* 1: Ratio was negative in the file; the phase block reads U, V, W of lambda 2 */        \
  X(16, Lambda2_UVW, slot_dims::Pattern_Last, int, Max_Patterns)                            \
  X(17, Nsc, slot_dims::Pattern_Last, int, Max_Patterns)                                    \
  X(18, Job, slot_dims::Pattern_Last, int, Max_Patterns)                                    \
  X(19, Npr, slot_dims::Pattern_Last, int, Max_Patterns)                                    \
  X(20, Prf, slot_dims::Pattern_Last, int, Max_Patterns)                                    \
  X(21, Nor, slot_dims::Pattern_Last, int, Max_Patterns)                                    \
  X(22, Iwg, slot_dims::Pattern_Last, int, Max_Patterns)                                    \
  X(23, Ilo, slot_dims::Pattern_Last, int, Max_Patterns)                                    \
  X(24, Nba_Sign, slot_dims::Pattern_Last, int, Max_Patterns) /* -1: Nba was negative */    \
  X(25, Res, slot_dims::Pattern_Last, int, Max_Patterns)                                    \
  X(26, Ste, slot_dims::Pattern_Last, int, Max_Patterns)                                    \
  X(27, Iabscor, slot_dims::Pattern_Last, int, Max_Patterns)                                \
  X(28, Ana, slot_dims::Pattern_Last, int, Max_Patterns)                                    \
  X(29, MORE, slot_dims::Pattern_Last, int, Max_Patterns)                                   \
  X(30, Uni, slot_dims::Pattern_Last, int, Max_Patterns) /* 0 2theta, 1 TOF, 2 energy */    \
  X(31, Cor, slot_dims::Pattern_Last, int, Max_Patterns)                                    \
  X(32, Const_Step, slot_dims::Pattern_Last, int, Max_Patterns) /* run value */             \
  X(33, Nba, slot_dims::Pattern_Last, int, Max_Patterns) /* its absolute value */           \
  X(34, Nex, slot_dims::Pattern_Last, int, Max_Patterns)                                    \
  X(35, Ins, slot_dims::Pattern_Last, int, Max_Patterns)                                    \
  X(36, Obs_Numor, slot_dims::Pattern_Last, int, Max_Patterns) /* run value */

// Weight, ranges, wavelength line and instrument.
#define QV_EDITOR_PATTERN_VALUES(X)                                                         \
  X(37, W_PAT, slot_dims::Pattern_Last, float, Max_Patterns)                                \
  X(38, Obs_Tsample, slot_dims::Pattern_Last, float, Max_Patterns) /* run value */          \
  X(39, Fourier_Filtering_Window, slot_dims::Pattern_Last, float, Max_Patterns)             \
  X(40, Thmin, slot_dims::Pattern_Last, float, Max_Patterns)                                \
  X(41, Plot_Xmin, slot_dims::Pattern_Last, float, Max_Patterns)                            \
  X(42, Plot_Xmax, slot_dims::Pattern_Last, float, Max_Patterns)                            \
  X(43, Step, slot_dims::Pattern_Last, float, Max_Patterns)                                 \
  X(44, Thmax, slot_dims::Pattern_Last, float, Max_Patterns)                                \
  X(45, muR, slot_dims::Pattern_Last, float, 2, Max_Patterns) /* muR, 2nd-muR */            \
  X(46, Cthm, slot_dims::Pattern_Last, float, Max_Patterns)                                 \
  X(47, Rpolarz, slot_dims::Pattern_Last, float, Max_Patterns)                              \
  X(48, AsyLim, slot_dims::Pattern_Last, float, Max_Patterns)                               \
  X(49, Bkpos, slot_dims::Pattern_Last, float, Max_Patterns)                                \
  X(50, Wdt, slot_dims::Pattern_Last, float, Max_Patterns)                                  \
  X(51, Prf7_Par1, slot_dims::Pattern_Last, float, Max_Patterns) /* run value */            \
  X(52, Prf7_Par2, slot_dims::Pattern_Last, float, Max_Patterns) /* run value */            \
  X(53, Excl_Margin, slot_dims::Pattern_Last, float, Max_Patterns)                          \
  X(54, PSD, slot_dims::Pattern_Last, float, Max_Patterns)                                  \
  X(55, Sent0, slot_dims::Pattern_Last, float, Max_Patterns)                                \
  X(56, Cnorm, slot_dims::Pattern_Last, float, Max_Patterns) /* run value, 1.0 after reset */ \
  X(57, TwoTheta_Bank, slot_dims::Pattern_Last, float, Max_Patterns) /* degrees */          \
  X(58, Dtt1_Eff, slot_dims::Pattern_Last, float, Max_Patterns)                             \
  X(59, Dtt2_Eff, slot_dims::Pattern_Last, float, Max_Patterns)                             \
  X(60, Dtt1t_Eff, slot_dims::Pattern_Last, float, Max_Patterns)                            \
  X(61, Dtt2t_Eff, slot_dims::Pattern_Last, float, Max_Patterns)                            \
  /* weights of the two wavelengths: row 1 that of Lambda1, row 2 Ratio */                  \
  X(62, Lambda_Weights, slot_dims::Pattern_Last, float, 2, Max_Patterns)                    \
  X(63, Width_Quad, slot_dims::Pattern_Last, float, 2, Max_Patterns) /* run value */        \
  X(64, Width_Lin, slot_dims::Pattern_Last, float, 2, Max_Patterns) /* run value */         \
  X(65, Width_Const, slot_dims::Pattern_Last, float, 2, Max_Patterns) /* run value */       \
  /* row 1 Lambda1, row 2 Lambda2 (Lambda1() and Lambda2() below) */                        \
  X(66, Lambda1_Lambda2, slot_dims::Pattern_Last, float, 2, Max_Patterns)                   \
  X(67, LowT, slot_dims::Pattern_Last, float, Max_Excluded, Max_Patterns)                   \
  X(68, HighT, slot_dims::Pattern_Last, float, Max_Excluded, Max_Patterns)                  \
  X(69, Bck_Pos, slot_dims::Pattern_Last, float, Max_Background_Slots, Max_Patterns)        \
  /* the tabulated function of a run (run values) */                                       \
  X(70, Tab_Npts, slot_dims::Pattern_Last, int, Max_Patterns)                               \
  X(71, Tab_Kind, slot_dims::Pattern_Last, int, Max_Patterns)                               \
  X(72, Tab_Ctrl, slot_dims::Pattern_Last, int, Max_Patterns)                               \
  X(73, Tab_X, slot_dims::Pattern_Last, float, Max_Tab_Points, Max_Patterns)                \
  X(74, Tab_Y, slot_dims::Pattern_Last, float, Max_Tab_Points, Max_Patterns)

// Agreement statistics of the pattern (run values).
#define QV_EDITOR_PATTERN_STATISTICS(X)                                                     \
  X(92, Ref_First, slot_dims::Pattern_Last, int, Max_Patterns)                              \
  X(93, Ref_Last, slot_dims::Pattern_Last, int, Max_Patterns)                               \
  X(94, Npts_Done, slot_dims::Pattern_Last, int, Max_Patterns)                              \
  X(95, Npts_Bragg, slot_dims::Pattern_Last, int, Max_Patterns)                             \
  X(96, Pattern_Stat1, slot_dims::Pattern_Last, float, Max_Patterns)                        \
  X(97, Pattern_Stat2, slot_dims::Pattern_Last, float, Max_Patterns)                        \
  X(98, Pattern_Stat3, slot_dims::Pattern_Last, float, Max_Patterns)                        \
  X(99, Pattern_Stat4, slot_dims::Pattern_Last, float, Max_Patterns)                        \
  X(100, Pattern_Stat5, slot_dims::Pattern_Last, float, Max_Patterns)                       \
  X(101, cRp_Pattern, slot_dims::Pattern_Last, float, Max_Patterns)                         \
  X(102, Rp_Pattern, slot_dims::Pattern_Last, float, Max_Patterns)                          \
  X(103, Rwp_Pattern, slot_dims::Pattern_Last, float, Max_Patterns)                         \
  X(104, cRwp_Pattern, slot_dims::Pattern_Last, float, Max_Patterns)                        \
  X(105, Pattern_Stat6, slot_dims::Pattern_Last, float, Max_Patterns)                       \
  X(106, Pattern_Stat7, slot_dims::Pattern_Last, float, Max_Patterns)                       \
  X(107, Pattern_Stat8, slot_dims::Pattern_Last, float, Max_Patterns)                       \
  X(108, Pattern_Stat9, slot_dims::Pattern_Last, float, Max_Patterns)                       \
  X(109, Pattern_Stat10, slot_dims::Pattern_Last, float, Max_Patterns)                      \
  X(110, Pattern_Stat11, slot_dims::Pattern_Last, float, Max_Patterns)                      \
  X(111, Pattern_Stat12, slot_dims::Pattern_Last, float, Max_Patterns)                      \
  X(112, Pattern_Stat13, slot_dims::Pattern_Last, float, Max_Patterns)                      \
  X(113, Pattern_Stat14, slot_dims::Pattern_Last, float, Max_Patterns)                      \
  X(114, Pattern_Stat15, slot_dims::Pattern_Last, float, Max_Patterns)                      \
  X(115, Pattern_Stat16, slot_dims::Pattern_Last, float, Max_Patterns)                      \
  X(116, Pattern_Stat17, slot_dims::Pattern_Last, float, Max_Patterns)                      \
  X(117, Pattern_Stat18, slot_dims::Pattern_Last, float, Max_Patterns)                      \
  X(118, Pattern_Stat19, slot_dims::Pattern_Last, float, Max_Patterns)                      \
  X(119, Pattern_Stat20, slot_dims::Pattern_Last, float, Max_Patterns)                      \
  X(120, Pattern_Stat21, slot_dims::Pattern_Last, float, Max_Patterns)                      \
  X(121, Pattern_Stat22, slot_dims::Pattern_Last, float, Max_Patterns)                      \
  X(122, Pattern_Stat23, slot_dims::Pattern_Last, float, Max_Patterns)                      \
  X(123, Pattern_Stat24, slot_dims::Pattern_Last, float, Max_Patterns)                      \
  X(124, Pattern_Stat25, slot_dims::Pattern_Last, float, Max_Patterns)                      \
  X(125, Rexp_Pattern, slot_dims::Pattern_Last, float, Max_Patterns)                        \
  X(126, Pattern_Stat26, slot_dims::Pattern_Last, float, Max_Patterns)                      \
  X(127, Pattern_Stat27, slot_dims::Pattern_Last, float, Max_Patterns)                      \
  X(128, Pattern_Stat28, slot_dims::Pattern_Last, float, Max_Patterns)                      \
  X(129, Pattern_Stat29, slot_dims::Pattern_Last, float, Max_Patterns)                      \
  X(130, Pattern_Stat30, slot_dims::Pattern_Last, float, Max_Patterns)                      \
  X(131, Pattern_Stat31, slot_dims::Pattern_Last, float, Max_Patterns)                      \
  X(132, Pattern_Stat32, slot_dims::Pattern_Last, float, Max_Patterns)                      \
  X(133, Pattern_Stat33, slot_dims::Pattern_Last, float, Max_Patterns)                      \
  X(134, Pattern_Stat34, slot_dims::Pattern_Last, float, Max_Patterns)                      \
  X(135, Chi2_Pattern, slot_dims::Pattern_Last, float, Max_Patterns)                        \
  X(136, Echi2_Pattern, slot_dims::Pattern_Last, float, Max_Patterns)

// Additional scattering factors (16 entries j per pattern), the atom slots
// of a run, the global parameters, the entry symbols and the pattern flags.
#define QV_EDITOR_PATTERN_SCATTERING(X)                                                                   \
  X(143, Scat_Type, slot_dims::Pattern_Last, int, Max_Scattering_Entries, Max_Patterns)                   \
  X(144, Scat_Tab_N, slot_dims::Pattern_Last, int, Max_Scattering_Entries, Max_Patterns) /* 0 to 60 */    \
  X(145, Atom_Run_Pair, slot_dims::Atom_First_Pattern_Last, int, Max_Atoms, 2, Max_Patterns) /* run */    \
  X(146, Scat_Coeff, slot_dims::Pattern_Last, float, Max_Scattering_Points, Max_Scattering_Entries,       \
    Max_Patterns)                                                                                          \
  X(147, Scat_Tab_X, slot_dims::Pattern_Last, float, Max_Scattering_Points, Max_Scattering_Entries,       \
    Max_Patterns)                                                                                          \
  X(148, Scat_Df1, slot_dims::Pattern_Last, float, Max_Scattering_Entries, Max_Patterns)                  \
  X(149, Scat_Df2, slot_dims::Pattern_Last, float, Max_Scattering_Entries, Max_Patterns)                  \
  /* the value pairs of an entry's nine-value lines whose third value is about 0; by entry, so that   */  \
  /* two entries of one pattern keep their pairs apart                                                */  \
  X(150, Sf_Aux1, slot_dims::Pattern_Last, float, Max_Scattering_Points, Max_Scattering_Entries,          \
    Max_Patterns)                                                                                          \
  X(151, Sf_Aux2, slot_dims::Pattern_Last, float, Max_Scattering_Points, Max_Scattering_Entries,          \
    Max_Patterns)                                                                                          \
  /* slot 1 Zero, 2 SyCos, 3 SySin, 9 the wavelength, 13 the ratio, 14 on the background ... */          \
  X(152, Global_Param_Value, slot_dims::Pattern_Last, float, N_Global_Slots, Max_Patterns)                \
  X(153, Global_Param_Code, slot_dims::Pattern_Last, float, N_Global_Slots, Max_Patterns)                 \
  X(154, Global_Param_Number, slot_dims::Pattern_Last, int, N_Global_Slots, Max_Patterns)                 \
  X(158, Scat_Name, slot_dims::Pattern_Last, Text<4>, Max_Scattering_Entries, Max_Patterns)               \
  X(159, Pattern_Flags, slot_dims::Pattern_Last, int, Max_Patterns) /* 1 refined, 0 excluded */           \
  X(160, Npts_Pattern, slot_dims::Pattern_Last, int, Max_Patterns) /* run value */

// The other per-pattern items: the job line's Anm and Int, the background
// profiles, the profile-points file, the VARY and FIX lines, the Laue and
// single-crystal settings.
#define QV_EDITOR_PATTERN_OTHERS(X)                                                         \
  X(0, Anm, slot_dims::Pattern_Last, int, Max_Patterns)                                     \
  X(0, Int, slot_dims::Pattern_Last, bool, Max_Patterns) /* integrated intensities */       \
  /* the value pairs in use in Sf_Aux1 and Sf_Aux2, by entry */                                \
  X(0, Sf_Aux_N, slot_dims::Pattern_Last, int, Max_Scattering_Entries, Max_Patterns)        \
  X(0, Bckg_Refined, slot_dims::Pattern_Last, bool, Max_Patterns)                           \
  X(0, N_Back_Profiles, slot_dims::Pattern_Last, int, Max_Patterns)                         \
  X(0, Back_Profile_Codes, slot_dims::Pattern_Last, Text<9>, Max_Back_Profiles, Max_Patterns) \
  X(0, Spr_File_Name, slot_dims::Pattern_Last, Text<512>, Max_Patterns)                     \
  X(0, Vary_Line, slot_dims::Pattern_Last, Text<512>, Max_Patterns)                         \
  X(0, Has_Vary_Line, slot_dims::Pattern_Last, bool, Max_Patterns)                          \
  X(0, Fix_Line, slot_dims::Pattern_Last, Text<512>, Max_Patterns)                          \
  X(0, Has_Fix_Line, slot_dims::Pattern_Last, bool, Max_Patterns)                           \
  X(0, Laue_Sets, slot_dims::Pattern_Last, int, Max_Patterns)                               \
  X(0, Inc_Spect, slot_dims::Pattern_Last, int, Max_Patterns)                               \
  X(0, Abs_Model, slot_dims::Pattern_Last, int, Max_Patterns)                               \
  X(0, Det_Eff, slot_dims::Pattern_Last, int, Max_Patterns)                                 \
  X(0, Delta_SinT_Lamb, slot_dims::Pattern_Last, float, Max_Patterns)                       \
  X(0, Lambda_min, slot_dims::Pattern_Last, float, Max_Patterns)                            \
  X(0, Lambda_max, slot_dims::Pattern_Last, float, Max_Patterns)                            \
  X(0, Lambda_norm, slot_dims::Pattern_Last, float, Max_Patterns)                           \
  X(0, Flux_Histogram_File, slot_dims::Pattern_Last, Text<80>, Max_Patterns)                \
  X(0, Laue_Multiphase, slot_dims::Pattern_Last, bool, Max_Patterns)

// Joins the six lists into the one that Pattern_Tables_Type expands. An item of a new list becomes
// a member only when that list is named here too, and a name may occur once across all six, since
// they share one struct. The order of the lists is the order in which the members are declared.
// Item numbers rise but are not continuous: they jump from 74 to 92, from 136 to 143 and from 154
// to 158. The entries of the last list all carry 0, so a number of 0 identifies no single item.
#define QV_EDITOR_PATTERN_TABLES(X) \
  QV_EDITOR_PATTERN_FILES(X)        \
  QV_EDITOR_PATTERN_SWITCHES(X)     \
  QV_EDITOR_PATTERN_VALUES(X)       \
  QV_EDITOR_PATTERN_STATISTICS(X)   \
  QV_EDITOR_PATTERN_SCATTERING(X)   \
  QV_EDITOR_PATTERN_OTHERS(X)

// Holds one table per list entry, each indexed from 1 with the pattern number as its last index.
// The members are generated, so a search for the declaration of Nba or Thmin ends at its X entry
// above, and a change of type or extent is made there. The struct does not record how many slots
// are in use: that is Run_Dimensions.NPATT, which a loop over the patterns has to consult, because
// a slot above it can still hold plausible values.
struct Pattern_Tables_Type {
  // No semicolon follows this line and none separates the entries, so QV_EDITOR_TABLE_MEMBER has
  // to end each declaration itself. The whole list unfolds at this one line, which is where a
  // compiler reports a mistake made in any entry, such as a repeated name or a missing extent. An
  // element type with a comma outside parentheses, such as a template with two arguments, would be
  // split into two macro arguments; Text<512> passes because it has just one.
  QV_EDITOR_PATTERN_TABLES(QV_EDITOR_TABLE_MEMBER)
  float& Lambda1(int p) { return Lambda1_Lambda2(1, p); }
  // Like Lambda1, this returns a reference into item 66, so assigning through it changes the
  // table, and there is no second copy to keep in step. Lambda2(3) is the element (2, 3) and
  // Lambda1(3) the element (1, 3). The pattern number is handed to the table as it comes, with no
  // check here, so it must lie within 1 to Max_Patterns. A reference stays with the slot, not with
  // the pattern: if one is taken for pattern 3 of 4 and pattern 2 is then deleted, it reads the
  // wavelength of the former pattern 4.
  float& Lambda2(int p) { return Lambda1_Lambda2(2, p); }
};
// Being an inline variable, this is one object shared by every source file that includes the
// header, and a change made in one place is seen everywhere. Its static storage starts out zeroed
// and keeps the large tables, such as Tab_X and Scat_Coeff, off the stack; a local variable of
// this type would not. Slots go stale by design. With NPATT 3, deleting pattern 2 copies slot 3
// over slot 2 and leaves slot 3 as it was, so once the caller lowers NPATT to 2, slot 3 holds
// leftovers. Code that takes a slot into use must fill or reset all of it.
inline Pattern_Tables_Type Pattern_Tables;

// The values that the resolution-file reader stores per pattern (the title
// of the file is Job_Controls.Irf_Title).
#define QV_EDITOR_IRF_TABLES(X)                                                                          \
  X(0, Irf_TwoTheta, slot_dims::Pattern_Last, float, Max_Patterns)                                       \
  X(0, Irf_Zero, slot_dims::Pattern_Last, float, Max_Patterns)                                           \
  X(0, Irf_Dtt1, slot_dims::Pattern_Last, float, Max_Patterns)                                           \
  X(0, Irf_Dtt2, slot_dims::Pattern_Last, float, Max_Patterns)                                           \
  X(0, Irf_Dtt1t, slot_dims::Pattern_Last, float, Max_Patterns)                                          \
  X(0, Irf_Dtt2t, slot_dims::Pattern_Last, float, Max_Patterns)                                          \
  X(0, Irf_Xcross, slot_dims::Pattern_Last, float, Max_Patterns)                                         \
  X(0, Irf_Wcross, slot_dims::Pattern_Last, float, Max_Patterns)                                         \
  X(0, Irf_Zerot, slot_dims::Pattern_Last, float, Max_Patterns)                                          \
  X(0, Irf_Alpha0, slot_dims::Pattern_Last, float, Max_Patterns)                                         \
  X(0, Irf_Beta0, slot_dims::Pattern_Last, float, Max_Patterns)                                          \
  X(0, Irf_Alpha1, slot_dims::Pattern_Last, float, Max_Patterns)                                         \
  X(0, Irf_Beta1, slot_dims::Pattern_Last, float, Max_Patterns)                                          \
  X(0, Irf_Alpha0t, slot_dims::Pattern_Last, float, Max_Patterns)                                        \
  X(0, Irf_Beta0t, slot_dims::Pattern_Last, float, Max_Patterns)                                         \
  X(0, Irf_Alpha1t, slot_dims::Pattern_Last, float, Max_Patterns)                                        \
  X(0, Irf_Beta1t, slot_dims::Pattern_Last, float, Max_Patterns)                                         \
  X(0, Irf_Sig2, slot_dims::Pattern_Last, float, Max_Patterns)                                           \
  X(0, Irf_Sig1, slot_dims::Pattern_Last, float, Max_Patterns)                                           \
  X(0, Irf_Sig0, slot_dims::Pattern_Last, float, Max_Patterns)                                           \
  X(0, Irf_Gamma2, slot_dims::Pattern_Last, float, Max_Patterns)                                         \
  X(0, Irf_Gamma1, slot_dims::Pattern_Last, float, Max_Patterns)                                         \
  X(0, Irf_Gamma0, slot_dims::Pattern_Last, float, Max_Patterns)                                         \
  X(0, Irf_Tof_Min, slot_dims::Pattern_Last, float, Max_Patterns)                                        \
  X(0, Irf_Tof_Max, slot_dims::Pattern_Last, float, Max_Patterns)                                        \
  /* U, V, W, X, Y, Z of the constant-wavelength layout, one set per wavelength */                      \
  X(0, Irf_Inst_Values, slot_dims::Pattern_Last, float, 6, 2, Max_Patterns)                              \
  /* the lookup table: rows in use and (column, row) */                                                 \
  X(0, Irf_Table_N, slot_dims::Pattern_Last, int, Max_Patterns)                                          \
  X(0, Irf_Table, slot_dims::Pattern_Last, float, Irf_Table_Columns, Irf_Table_Rows, Max_Patterns)       \
  X(0, Irf_Gives_Lambda, slot_dims::Pattern_Last, bool, Max_Patterns)                                    \
  X(0, Irf_Gives_Rpolarz, slot_dims::Pattern_Last, bool, Max_Patterns)                                   \
  X(0, Irf_Gives_Range, slot_dims::Pattern_Last, bool, Max_Patterns)                                     \
  X(0, Irf_Gives_Cthm, slot_dims::Pattern_Last, bool, Max_Patterns)                                      \
  X(0, Irf_Gives_Geometry, slot_dims::Pattern_Last, bool, Max_Patterns)                                  \
  X(0, Irf_Gives_Asymmetry, slot_dims::Pattern_Last, bool, Max_Patterns)                                 \
  X(0, Irf_Gives_Alpha_Beta_List, slot_dims::Pattern_Last, bool, Max_Patterns)                           \
  X(0, Irf_Gives_Sigma_Gamma_List, slot_dims::Pattern_Last, bool, Max_Patterns)                          \
  X(0, Irf_Gives_Shift_List, slot_dims::Pattern_Last, bool, Max_Patterns)

// Keeps the resolution-file values apart from the job's own. Storing something here leaves
// Pattern_Tables untouched, and carrying a value over to the job is a separate step. Each slot
// also has a row of Irf_Gives_ flags. Some of them, such as Irf_Gives_Rpolarz and Irf_Gives_Cthm,
// have no value of their own in this list, while Pattern_Tables has members named Rpolarz and
// Cthm. All entries carry the item number 0, so they can be told apart by name only.
struct IRF_Tables_Type {
  // Uses the same member macro as Pattern_Tables_Type, so these tables are declared and indexed in
  // the same way, from 1 and with the pattern last. Two of them have three extents.
  // Irf_Inst_Values(4, 2, p) is the fourth value, X, of the second wavelength's set in pattern p.
  // Irf_Table(c, r, p) takes the column before the row, and its rows count only up to
  // Irf_Table_N(p); the rest of the Irf_Table_Rows are room, not data.
  QV_EDITOR_IRF_TABLES(QV_EDITOR_TABLE_MEMBER)
};
// Also a single object for the whole program, zeroed at the start. Slot p here and slot p of
// Pattern_Tables stand for the same pattern, so the two objects depend on a common numbering.
// Whatever renumbers the patterns has to shift both alike, or a pattern would be paired with the
// resolution values of its neighbour. Reading another resolution file for a pattern reuses its
// slot, so values and flags that the new file does not supply have to be reset first, or those of
// the earlier file remain.
inline IRF_Tables_Type IRF_Tables;

}  // namespace qv::editor_model
