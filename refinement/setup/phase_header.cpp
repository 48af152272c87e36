// The head of each phase in the run listing.
#include "refinement/setup/phase_header.h"

#include <array>
#include <cstdlib>
#include <string>

#include "library/peaks/asym_quadrature.h"
#include "library/peaks/peak_shapes_state.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/setup/listing_io.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"

namespace qv::setup {
namespace {

using tables::Phase_Tables;

// Writes the opening lines of a phase to the output listing, with shorter echoes on Sum_Unit,
// choosing each text from the phase's codes. List_Phase_Pattern_Lines drives most of it for one
// phase and pattern: job, kind of model, magnetic lines, domains, then profile matching and the
// profile function. It is more than a listing, since on the way it changes Str and
// Convergence_Tests and can end in the stop box. The domain file is shared by all phases of a run
// through one unit and a table of flags, so Start_Domain_Contribution_File has to run before the
// first head of a set-up.
void out(std::string_view text) { runtime::Write_Record(Out_Unit, text); }
// The phase number follows the text directly in two columns, so the text has to carry its own
// ending: phase 3 after "for phase:" gives "for phase: 3".
void sum_ph(std::string_view text, int p) { Put(Sum_Unit, "(a,i2)", {text, p}); }

// Domain sets are numbered from 1, so an index of 0 or one past the table means a phase without
// domains and gives nullptr, which callers must test. The pointer refers to the run's own table
// and is not to be freed.
const tables::Magnetic_Domain_Set_Type* domain_set(int p) {
  const int k = Phase_Tables(p).Domain_Set_Index;
  if (k < 1 || k > tables::N_Domain_Sets) return nullptr;
  return &tables::Magnetic_Domain_Sets[static_cast<std::size_t>(k)];
}

// Magnetic symmetry with time-reversal operations: a Shubnikov group, or a
// |Jbt| 10 or 15 phase whose time-reversal line follows its symmetry.
bool time_reversal(const tables::Phase_Entry& ph) {
  // The absolute value lets the spherical variants count too: Jbt -10 with Mag_Symmetry_Below 1
  // gives true, while Jbt 1 with the same flag gives false unless the phase is a Shubnikov one.
  const int j = std::abs(ph.Jbt);
  return ph.Shubnikov_Phase || ((j == 10 || j == 15) && ph.Mag_Symmetry_Below == 1);
}

// One domain d, counted from 1, as a population line and the three rows of its matrix. The caller
// decides on the translation column: the listing leaves it out, the contribution file follows the
// set's own Translation flag.
void domain_lines(int unit, const tables::Magnetic_Domain_Set_Type& s, int d, bool translations) {
  const auto& pop = s.Population[static_cast<std::size_t>(d)];
  const auto& code = s.Population_Code[static_cast<std::size_t>(d)];
  // With chirality each domain has two populations and two codes. The group 2(a,2f12.4) is used
  // twice, first for the populations and then for the codes, so the order of the items must stay
  // text, two numbers, text, two numbers.
  if (s.Chirality)
    Put(unit, "(a,i2,2(a,2f12.4))",
        {"      Matrix of Magnetic Domain #:", d, " -> Populations: ", pop[0], pop[1], "  Codes:", code[0], code[1]});
  else
    Put(unit, "(a,i2,2(a,f12.4))", {"      Matrix of Magnetic Domain #:", d, " -> Population: ", pop[0], "  Code:", code[0]});
  // The matrix is indexed by row and its entries go out in integer columns; the translation
  // component i belongs to the same row i, which is why it can stand as a fourth column.
  const auto& m = s.Rotation[static_cast<std::size_t>(d)];
  for (int i = 0; i < 3; ++i) {
    const auto& r = m[static_cast<std::size_t>(i)];
    if (translations)
      Put(unit, "(a,3i4,f8.4)",
          {std::string(20, ' '), r[0], r[1], r[2], s.Translation_Vector[static_cast<std::size_t>(d)][static_cast<std::size_t>(i)]});
    else
      Put(unit, "(a,3i4)", {std::string(20, ' '), r[0], r[1], r[2]});
  }
}

void rigid_body_lines(int p) {
  out(" => Structural model: Rigid-Body refinement");
  sum_ph(" => Rigid-Body refinement for phase:", p);
  Write_Rigid_Body_Banner(p);
}

// The Jbt tests exclude one another, but the Hel block is tested apart from them, so a phase can
// get both a Jbt line and a helix line. The sign of Jbt has no single meaning: for 1, 10 and 15 a
// negative value selects the spherical description, for 6 it adds magnetic modes to the structural
// ones.
void magnetic_model_lines(const tables::Phase_Entry& ph, int p) {
  const int jbt = ph.Jbt;
  if (jbt == 6) {
    out(" => Structural model: Refinement in terms of amplitudes of symmetry modes");
    sum_ph(" => Structural model: Refinement in terms of amplitudes of symmetry modes for phase:", p);
  } else if (jbt == -6) {
    out(" => Structural & Magnetic model: Refinement in terms of amplitudes of structural/magnetic symmetry modes");
    sum_ph(" => Structural & Magnetic model: Refinement in terms of amplitudes of structural/magnetic symmetry modes "
           "for phase:", p);
  }
  if (jbt == 1) {
    out(" => Magnetic Structure Refinement");
    sum_ph(" => Magnetic Structure Refinement for phase:", p);
  } else if (jbt == -1) {
    out(" => Magnetic Structure Refinement (Spherical)");
    Put(Sum_Unit, "(a,a,i2)", {" => Magnetic Structure Refinement (Spherical)", " for phase:", p});
  }
  // Both 10 and 15 share one text, and 15 puts the modulated line before it on the output listing
  // alone. Jbt -15 therefore gives the modulated line and then the "(Spherical)" wording, of which
  // the second also goes to Sum_Unit.
  if (jbt == 10 || jbt == -10 || jbt == 15 || jbt == -15) {
    if (std::abs(jbt) == 15) out(" => Modulated structure description");
    const char* t = jbt < 0 ? " => Crystal+Magnetic(Spherical) Structure or Magnetic Form-Factor Refinement"
                            : " => Crystal+Magnetic Structure or Magnetic Form-Factor Refinement";
    out(t);
    Put(Sum_Unit, "(a,a,i2)", {t, " for phase:", p});
  }
  if (ph.Hel == 1) {
    Put(Out_Unit, "(a,/,a)", {" => Fourier coefficients: S=1/2 (m1 u+ i m2 v), with u.v=0",
                              "    ( -> M3(imag) or Phi(imag) is calculated to satisfy u.v=0 )"});
    sum_ph(" => Fourier coefficients: S=1/2 (m1 u+ i m2 v), with u.v=0", p);
  } else if (ph.Hel == 2) {
    Put(Out_Unit, "(a,/,a,/,a,/,a,/,a)",
        {" => Multi Helical structure described in real space",
         "    Parameters/atom: Mr, Mi, Chi, Phi, Theta, Phase (Chi & Phase should not be refined simultaneously)",
         "    Fourier coefficients: Sk=1/2 (Mr u + i Mi v) exp{-2pii Phase}",
         "    The angles Chi,Phi,Theta correspond to the orientation of the orthonormal frame (u,v,w)",
         "    The moment amplitudes Mr and Mi should be equal for a circular enveloppe helix"});
    sum_ph(" => Multi Helical structure described in real space: Mr, Mi, Chi, Phi, Theta, Phase ", p);
  }
  if (jbt == 5 || jbt == -5) {
    out(" => Magnetic model provided by user");
    sum_ph(" => Magnetic model provided by user for phase:", p);
    Write_Conical_Magnetic_Comments(p);
  }
}

void profile_matching_lines(tables::Phase_Entry& ph, int p, int irf) {
  const int jbt = ph.Jbt;
  if (jbt == 2 || jbt == -2) {
    out(" => Profile Matching (fixed scale)");
    sum_ph(" => Profile Matching (fixed scale) for phase:", p);
    // This switch belongs to the job and not to the phase: a single phase with |Jbt| 2 turns it
    // off for the whole run, and nothing here turns it on again.
    tables::Job_Controls.Convergence_Tests = 0;
    // The sign of Jbt tells what the input data hold, integrated intensities when positive and
    // F(H)^2 when negative. The line is written whatever irf is, hence its "if irf=2".
    out(jbt == 2 ? " => Input data if irf=2: Integrated Intensities" : " => Input data if irf=2: F(H)^2");
  }
  if (jbt == 3 || jbt == -3) {
    out(" => Profile Matching (variable scale)");
    sum_ph(" => Profile Matching (variable scale) for phase:", p);
    out(jbt == 3 ? " => Input data if irf=2: Integrated Intensities" : " => Input data if irf=2: F(H)^2");
    // For |Jbt| 3 the value 2 is required, not just advised: Jbt -3 with Irf 0 ends here. The
    // messages go out before the stop box so that the phase and the rule are already recorded.
    if (irf != 2) {
      run_services::Write_Message_Int("  Illegal JBT and IRF for phase:", p, 0.0f, 1);
      run_services::Write_Message("  If ABS(JBT)=3 then IRF must be = 2");
      run_services::Stop_Warning_Box(" Illegal JBT and IRF ", 1);
    }
  }
  if (irf == 3) out(" => Reflection list & partial structure factors read from file");
}

}  // namespace

void Write_Rigid_Body_Banner(int p) {
  Put(Out_Unit, "(/,/,a,i2)", {" ==>  Rigid Body constraints for phase ", p});
  Put(Out_Unit, "(a,/,5x,a,/,a,/,a,/)",
      {"==>   General Rigid-Body-constraints/TLS Subroutine for Rietveld Refinements   <==",
       "Rigid bodies, TLS and molecules of the Quorvane refinement engine        ",
       "                 See Quorvane Manual for more informations",
       "                 ========================================="});
}

void Write_Conical_Magnetic_Comments(int p) {
  Put(Out_Unit, "(a,i3)", {" ==> Comments on Magnetic Refinement of phase:", p});
  // The entries of a single blank are deliberate: each becomes an empty-looking record that
  // separates the paragraphs of the text.
  for (const char* t : {"    Magnetic structure factor calculated for a conical", "    structure following the reference:",
                        " ", "    Conical magnetic structures: see the Quorvane Manual ", " ",
                        "  -> P6 is the magnetic moment of the atom (in Bohr magnetons)",
                        "  -> P7 is the half-angle cone of the atom (degrees)",
                        "  -> P8 is the magnetic phase of the atom ", "  -> P9    of the first atom correspond to Phi",
                        "  -> P10   of the first atom correspond to Theta",
                        "  (Phi,Theta) are the spherical angles(degrees) of the cone axis", " "})
    out(t);
  Put(Out_Unit, "(a,/,a,/,a,/,a,/,a)",
      {"   It is recommended to generate the reflections using L-1 as ",
       "   Space group symbol and use for conical structures the value",
       "   IRF=0 (Generates satellites+ fundamentals). For a pure helix", "   IFR=-1 (only satellites are generated)",
       "   L=P,A,B,C,F,I,R is the lattice type -> Primitive or Centered)"});
  Put(Out_Unit, "(a,/)", {"   "});
}

void List_Phase_Header(int p) {
  Trace_Entry("List_Phase_Header", p);
  const auto& ph = Phase_Tables(p);
  const std::string rule = " " + std::string(80, '-');
  out(rule);
  Put(Out_Unit, "(a,i2,/,a,a70)", {" => Phase  No.", p, "      ", ph.Name});
  out(rule);
  // More 0 ends the header here, so Jvi is not looked at and no output-file line appears.
  if (ph.More == 0) return;
  const char* t = nullptr;
  switch (ph.Jvi) {
    case 1: t = " => Schakal File (*.sch) is output for phase:"; break;
    case 2: t = " => STRUPLO File (*.sch) is output for phase:"; break;
    // The sign is ignored for 11 and 12 but not for 1 and 2: Jvi -11 gets the cluster line, Jvi -1
    // falls to the default. That default returns, so t is set whenever the line below the switch
    // is reached.
    case 11: case -11: case 12: case -12: t = " => Clusters of overlapped reflections is output for phase:"; break;
    default: return;
  }
  Put_Both("(a,i2)", {t, p});
}

void List_Magnetic_Domains(int p) {
  const auto* s = domain_set(p);
  if (s == nullptr) return;
  Put_Both("(a,i2)", {" => Magnetic Domains read for phase:", p});
  if (s->Chirality) out("    Chirality domains are included for this phase");
  // Domains count from 1, and nd is cut to the table size because it indexes the population and
  // rotation arrays directly. The last argument leaves translations out of this listing even when
  // the set has them.
  for (int d = 1; d <= std::min(s->nd, tables::Max_Domains); ++d) domain_lines(Out_Unit, *s, d, false);
}

namespace {
// The phases whose head the domain-contribution file of this run holds.
thread_local std::array<bool, tables::Max_Phases + 1> domain_head_written{};
}  // namespace

// Closing the unit is what makes the next head open a fresh file; with the unit left open, the new
// heads would be added after the old contents. The flags are thread-local, so only those of the
// calling thread are cleared.
void Start_Domain_Contribution_File() {
  if (runtime::Unit_Is_Open(Domain_File_Unit)) runtime::Close_Unit(Domain_File_Unit);
  domain_head_written.fill(false);
}

void Write_Domain_Contribution_Head(int p) {
  const auto* s = domain_set(p);
  if (s == nullptr || p < 1 || p > tables::Max_Phases) return;
  // One head per phase and run: a second pattern of the phase keeps the
  // file as it is, a second phase adds its head to the open file.
  if (domain_head_written[static_cast<std::size_t>(p)] && runtime::Unit_Is_Open(Domain_File_Unit)) return;
  // Phase 1 finds the unit closed and opens the file; phase 2 then finds it open, skips this block
  // and appends its head.
  if (!runtime::Unit_Is_Open(Domain_File_Unit)) {
    const std::string name = std::string(tables::Run_File_Names.File_Code().trimmed()) + "_mdom.hkl";
    runtime::Open_Options opt;
    opt.status = runtime::File_Status::Replace;
    opt.action = runtime::File_Action::Read_Write;
    if (runtime::Open_Unit(Domain_File_Unit, name, opt) != runtime::Io_Ok) {
      // On failure the phase is not yet marked as written, so a later call for it tries to open
      // the file again.
      run_services::Stop_Warning_Box(" => Error opening the file " + name, 1);
      return;
    }
    // A newly replaced file holds no heads, so no flag may survive from an earlier one. If phase 2
    // reopened the file while the flag of phase 1 was still set, a later call for phase 1 would
    // find flag and open unit and leave its head out.
    domain_head_written.fill(false);
  }
  domain_head_written[static_cast<std::size_t>(p)] = true;
  const int u = Domain_File_Unit;
  Put(u, "(a,i2)", {" => Contributions to the square of Magnetic interaction vector of Magnetic Domains for phase:", p});
  runtime::Write_Record(u, " => Calculations displayed only for the first cycle");
  if (s->Chirality) runtime::Write_Record(u, "  => Chirality domains are included for this phase");
  const char* heading = s->Chirality
                            ? "  = h      k      l      F2mag      F2-for each domain + F2-for each chirality domain ="
                            : "  = h      k      l      F2mag                  F2-for each domain                    =";
  const int nd = std::min(s->nd, tables::Max_Domains);
  for (int d = 1; d <= nd; ++d) domain_lines(u, *s, d, s->Translation);
  runtime::Write_Record(u, "   ");
  const std::string rule = "  " + std::string(85, '=');
  runtime::Write_Record(u, rule);
  runtime::Write_Record(u, heading);
  runtime::Write_Record(u, rule);
  // The labels in one line (the 132 columns of the listing hold ten, or five
  // with chirality; more go on in the same line).
  std::string labels(31, ' ');
  // Each label takes ten columns, eight of text and two of number, after 31 blanks. Three domains
  // with chirality give six labels, so the line is 31 + 60 = 91 columns long.
  for (int d = 1; d <= nd; ++d) labels += runtime::Format_Text("(a,i2)", {"      D:", d});
  if (s->Chirality)
    for (int d = 1; d <= nd; ++d) labels += runtime::Format_Text("(a,i2)", {"     Ch:", d});
  runtime::Write_Record(u, runtime::Trim_Right(labels));
}

void List_Phase_Pattern_Lines(int p, int n) {
  Trace_Entry("List_Phase_Pattern_Lines", p, n);
  auto& ph = Phase_Tables(p);
  auto& pn = tables::Phase_Pattern_Tables(p, n);
  const auto& pat = tables::Pattern_Tables(n);
  const int cry = tables::Job_Controls.Cry;
  Put_Both("(a,i3)", {" =>-------> Pattern#", n});
  // These lines appear when the phase's own job differs from that of the pattern. A Jtyp without a
  // text still gets the "Different job" line, but no data kind after it.
  if (pn.Jtyp != pat.Job) {
    Put_Both("(a,i2)", {" => Different job for phase: ", p});
    const char* kind = nullptr;
    switch (pn.Jtyp) {
      case 0: kind = "    X-ray diffraction data"; break;
      case 1: kind = "    Neutron diffraction data"; break;
      case -1: kind = "    Neutron T.O.F. diffraction data"; break;
      case 4: kind = "    Electron diffraction data"; break;
      default: break;
    }
    if (kind != nullptr) Put_Both("(a)", {kind});
  }
  // The kind of model.
  if (pn.Irf == 4 || pn.Irf == -4) {
    // Str belongs to the phase, not to the pattern, so once one pattern has |Irf| 4 the value 0
    // holds for the phase in its other patterns as well.
    ph.Str = 0;
    Put_Both("(a,i2)", {" => Integrated intensities or Flipping Ratios as observations for phase:", p});
    if (pn.Irf == -4) Put_Both("(a)", {"    Partial Structure Factors, Fp=A+iB, read from file"});
  }
  // The range test also guards the index into along, whose entry 0 is a filler that keeps the axis
  // numbers 1 to 3 usable as they are.
  if (ph.Layer_Axis >= 1 && ph.Layer_Axis <= 3) {
    static constexpr const char* along[] = {"", "a: x", "b: y", "c: z"};
    const std::string t = std::string(" => Layered structure along ") + along[ph.Layer_Axis] +
                          "-coordinates in Angstroms trasformed to fractional ";
    out(t);
    sum_ph(t + "for phase:", p);
  }
  if (ph.Jbt == 4 || ph.Jbt == -4) rigid_body_lines(p);
  magnetic_model_lines(ph, p);
  if (time_reversal(ph)) out(" => Time reversal operations used to describe magnetic symmetry");
  if (domain_set(p) != nullptr) {
    List_Magnetic_Domains(p);
    if (pat.Hkl == 10) Write_Domain_Contribution_Head(p);
  }
  // A pattern of integrated intensities has no profile, so the profile-matching lines, the profile
  // function and the preferred-orientation vector below are passed over.
  if (pat.Int_Pattern) return;
  profile_matching_lines(ph, p, pn.Irf);
  if (pn.Npr != pat.Npr && std::abs(pn.Irf) != 4 && cry != 4) {
    Put_Both("(a,i4,a,i2)", {" => The ", pn.Npr, "th profile function was selected for phase no. ", p});
    // Functions 7 and 12 need the asymmetry quadrature. The flag avoids setting it again for a
    // further phase or pattern.
    if ((pn.Npr == 7 || pn.Npr == 12) && !peaks::Peak_Shapes.Asym_Quadrature_Set) peaks::Set_Asym_Quadrature();
  }
  Put(Out_Unit, "(a,3f8.4)", {" => Preferred orientation vector: ", pn.Pr[0], pn.Pr[1], pn.Pr[2]});
}

}  // namespace qv::setup
