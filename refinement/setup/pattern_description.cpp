// The description lines of each pattern and the numerical profile file.
#include "refinement/setup/pattern_description.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "library/peaks/asym_quadrature.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/run_services/run_files.h"
#include "refinement/setup/listing_io.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/profile_shape_state.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::setup {
namespace {

// The job description goes through a 132-character work line, written whole.
void write_job_line(std::string_view text) {
  runtime::Fixed_Text<132> job_line;
  job_line.assign(text);
  Write_Both_Line(job_line.view());
}

// The seven lines on the axial-divergence asymmetry convoluted with the
// profile.
const char* const Axial_Lines[] = {
    "    This function is convoluted with asymmetry due to axial ",
    "    divergence as formulated by: ",
    "    B. van Laar and W.B. Yelon, J. Appl. Cryst. 17, 47 (1984)",
    "    and using the method of:",
    "    L.W. Finger, D.E. Cox and A.P. Jephcoat, J. Appl. Cryst. 27, 892 (1994)",
    "    The implementation derives from the routine PROFVAL published in:",
    "    L.W. Finger, J. Appl. Cryst. 31, 111 (1998)",
};

// The flag lets every pattern with a convoluted profile ask for the quadrature without repeating
// the work once it is marked as set.
void set_quadrature_once() {
  if (!peaks::Peak_Shapes.Asym_Quadrature_Set) peaks::Set_Asym_Quadrature();
}

// Puts the file name before the reason and stops. It does not close the unit; the reader's own
// helper does that first.
[[noreturn]] void profile_file_error(const std::string& file, const std::string& what) {
  Stop_Run(" => Numerical profile file " + file + ": " + what);
}

}  // namespace

// Writes the job lines for jobs 0, 1, -1, 4 and -4. For job 0 it also sets Xray_Pattern, which
// List_Pattern_Calculation tests before it lists the geometry, so this method has to run first.
void List_Job_Description(int n) {
  auto& p = tables::Pattern_Tables(n);
  // Either the run-wide Cry or the pattern's own Int_Pattern is enough to choose the
  // integrated-intensity wording.
  const bool integrated = tables::Job_Controls.Cry != 0 || p.Int_Pattern;
  switch (p.Job) {
    case 0:
      p.Xray_Pattern = 1;
      write_job_line(integrated ? " => Refinement/Calculation of X-ray integrated intensity data (Laue or Monochromatic)"
                                : " => Global Refinement of X-ray powder diffraction data");
      if (p.Uni == 2) write_job_line(" => Energy Dispersive X-ray data");
      break;
    case 1:
    case -1:
      write_job_line(integrated ? " => Refinement/Calculation of Neutron integrated intensity(Laue or monochromatic) "
                                  "data or Flipping Ratios"
                                : " => Global Refinement of neutron powder data ");
      // Both signs of job 1 share the first line; the negative one adds that the data are time of
      // flight.
      if (p.Job < 0) write_job_line(" => Neutron Time-Of-Flight data");
      break;
    case 4:
    case -4:
      // The electron case looks at Cry only.
      write_job_line(tables::Job_Controls.Cry != 0
                         ? " => Refinement/Calculation of Electron Diffraction integrated intensity data"
                         : " => Global Refinement of Electron diffraction data ");
      if (p.Job < 0) write_job_line(" => Calculation of Electron Diffraction structure factors");
      break;
    // Jobs 2, 3 and -3 write nothing here and get their line from List_Pattern_Calculation. An
    // invalid job also passes silently and is stopped there.
    default: break;
  }
}

// Lists the kind of calculation, the geometry and the abscissa, then refuses a job number above 4
// in size.
void List_Pattern_Calculation(int n) {
  auto& p = tables::Pattern_Tables(n);
  // Job 2 marks the pattern as X-ray before the test below, so that its geometry line is listed
  // too.
  if (p.Job == 2) {
    p.Xray_Pattern = 1;
    Write_Out_Line(" => Pattern calculation, X-ray");
  }
  if (p.Xray_Pattern == 1) {
    // Stays null for an Ilo outside the listed values, and then no geometry line is written.
    const char* line = nullptr;
    switch (p.Ilo) {
      case 0: line = "    Bragg-Brentano(X-rays) or Debye-Scherrer geometry(Neutrons)"; break;
      case -1: line = "    Lorentz-Polarisation not applied: profile LP-corrected"; break;
      case 1: line = "    Flat plate with PSD"; break;
      case 2: line = "    Transmission Geometry (Flat Sample)"; break;
      case -2: line = "    Debye-Scherrer Geometry (X-rays)"; break;
      case 3: line = "    Synchrotron Debye-Scherrer Geometry"; break;
      default: break;
    }
    if (line) Write_Both_Line(line);
  }
  // Indexed directly by Uni. The empty first entry only keeps the numbering in step, and the range
  // test below keeps values such as 0 and the Laue value 10 from reaching the table.
  static const char* const abscissa[] = {"", " => Abcisa variable is T.O.F. in microsecs",
                                         " => Abcisa variable is Energy in Kev", " => Abcisa variable is Q in recipr. Angstr",
                                         " => Abcisa variable is S in recipr. Angstr"};
  if (p.Uni >= 1 && p.Uni <= 4) Write_Both_Line(abscissa[p.Uni]);
  if (std::abs(p.Job) == 3) Write_Out_Line(" => Pattern calculation, Neutrons");
  if (std::abs(p.Job) > 4) Stop_Run(" Invalid JOBTYP ");
}

void List_Preferred_Orientation_Model(int n) {
  switch (tables::Pattern_Tables(n).Nor) {
    case 1: Write_Out_Line(" => March-Dollase model for preferred orientation"); break;
    case 2: Write_Out_Line(" => Multi-axial March-Dollase model for preferred orientation"); break;
    case 3: Write_Out_Line(" => Multi-axial March-Dollase-Wright model for preferred orientation"); break;
    default: break;
  }
}

// One signed number carries both the type and, at its ends, a count of points. 30 means linear
// interpolation between 30 points and -30 cubic splines between 30, while -5 to 1 name fixed
// models.
void List_Background_Model(int n) {
  auto& p = tables::Pattern_Tables(n);
  const int nba = Signed_Nba(n);
  if (nba >= 2) {
    Write_Out("(a,i4,a)", {" => Background linearly interpolated between the ", p.Nba, " points given"});
    return;
  }
  // Spline counts start at 6, because -1 to -5 are taken by the models in the switch below.
  if (nba <= -6) {
    Write_Out("(a,i4,a)", {" => Background interpolated by cubic splines between the ", std::abs(nba), " points given"});
    return;
  }
  switch (nba) {
    case 0: Write_Out_Line(" => Background refined by polynomial function"); break;
    case 1: Write_Out_Line(" => Background read from file"); break;
    case -1: Write_Out_Line(" => Background refined by Debye-like and Polynomial functions"); break;
    case -2:
      Write_Out_Line(" => Background adjusted by Fourier filtering ");
      // A setting made while listing: Fourier filtering forces Ppl to 2, so skipping this method
      // would also change the pattern's table and not just the output.
      p.Ppl = 2;
      break;
    case -3: Write_Out_Line(" => Background adjusted by 12-terms polynomial function "); break;
    case -4: Write_Out_Line(" => Background adjusted by 12/18-terms cosine Fourier series "); break;
    case -5: Write_Out_Line(" => Background adjusted by 24-terms Chebychev polynomials "); break;
    default: break;
  }
}

// Describes the profile chosen by Npr; a number without a case writes nothing. Profiles 7 and 12
// also prepare the quadrature for the axial-divergence asymmetry, so the call matters beyond the
// listing.
void List_Profile_Function(int n) {
  const auto& p = tables::Pattern_Tables(n);
  // Shared by profiles 5 and 12, which differ in the text only by the asymmetry lines that 12
  // adds.
  static const char* const pv5[] = {" => Pseudo-Voigt function (ETA variable)",
                                    "                 X-parameter correspond to: ETA=ETA0+X*2theta",
                                    "                       pV(x)= ETA*L(x)+(1-ETA)*G(x)"};
  switch (p.Npr) {
    case 4:
      Write_Out("(a,/,a,/,a,/,a)", {" => Tripled pseudo-Voigt function (ETA unique)",
                                    "      p4(x) = X*pV(x-D) + (1-X-Y)*pV(x) + Y*pV(x+D) ",
                                    "          D = Shp1*tan(theta)      ", "      pV(x) = ETA*L(x)+(1-ETA)*G(x)"});
      break;
    case 5: Write_Out("(a,/,a,/,a)", {pv5[0], pv5[1], pv5[2]}); break;
    case 6:
      Write_Out("(a,/,a,/,a)", {" => Normalized Pearson VII (m exponent variable)",
                                "                 X and Y parameters correspond to:",
                                "                m=m0+100*X/2theta+10000*Y/2theta**2 "});
      break;
    case 7:
      if (p.Uni == 1)
        Write_Out("(10(a,/))", {" => T-C-H Pseudo-Voigt function for Time-of-flight",
                                "    This function is supposedly appropriate for pulse-shaping TOF machines "});
      else
        Write_Out("(10(a,/))", {" => T-C-H Pseudo-Voigt function ", Axial_Lines[0], Axial_Lines[1], Axial_Lines[2],
                                Axial_Lines[3], Axial_Lines[4], Axial_Lines[5], Axial_Lines[6]});
      // Done for either wording above, so a time-of-flight pattern with profile 7 sets the
      // quadrature as well.
      set_quadrature_once();
      break;
    case 8: Write_Out_Line(" => Numerical profile provided by user in file GLOBAL.SHP"); break;
    case 9:
    case 10:
      Write_Out("(a,/,a,/,a,/,a)", {" => T.O.F Profile Function #1 ",
                                    "    Decay double Exponential convoluted with pseudo-Voigt:",
                                    "    Omega(DT) = (1-eta)N {Exp(u).Erfc(y)+ Exp(v).Erfc(z)} +  ",
                                    "                2N eta/pi{-Im[Exp(p)E1(p)]-Im[Exp(q)E1(q)]}  "});
      break;
    case 11:
      Write_Out("(a,/,a,/,a,/,a,/,a,/,a)", {" => Split pseudo-Voigt function ",
                                            "    For x<=0 eta and FWHM (H) are different than for x>0",
                                            "     x<=0    pV(x)= {ETAl*L(x,Hl)+(1-ETAl)*G(x,Hl)}/(N/4)",
                                            "     x>0     pV(x)= {ETAr*L(x,Hr)+(1-ETAr)*G(x,Hr)}/(N/4)",
                                            "   L(x,H)=1/{1+4*(x/H)^2};  G(x,H)= exp{-4Ln2*(x/H)^2}",
                                            "   N ={Hl*((pi-a)*ETAl+a)+Hr*((pi-a)*ETAr+a)}; a=sqrt(pi/Ln2)"});
      break;
    case 12:
      // The format repeats up to ten times and ends when the items run out. Here the three
      // function lines and the seven asymmetry lines use all ten; profile 7 uses the same format
      // with eight or two.
      Write_Out("(10(a,/))", {pv5[0], pv5[1], pv5[2], Axial_Lines[0], Axial_Lines[1], Axial_Lines[2], Axial_Lines[3],
                              Axial_Lines[4], Axial_Lines[5], Axial_Lines[6]});
      set_quadrature_once();
      break;
    case 13:
      Write_Out("(a,/,a,/,a)", {" => T.O.F Profile Function #3 ",
                                "    Ikeda-Carpenter function convoluted with pseudo-Voigt:",
                                "    Omega(DT) =  (1+delta(t)*R) <*> TCH-Pseudo-Voigt  "});
      break;
    default: break;
  }
}

// The first call reads the file into the shared Numerical_Profile, and later calls reuse it
// without opening a file. Every call then copies the shared table into the shapes of pattern n, so
// all patterns that use it get the same profile.
void Read_Numerical_Profile(int n) {
  auto& prof = Numerical_Profile;
  if (!prof.read) {
    run_services::Open_Run_File(20, n, 0);
    // A failure to open is reported through the run error state, which has to be tested before the
    // unit is read.
    if (tables::Run_Error_State.Run_Error_Flag) Stop_Run(tables::Run_Error_State.Run_Error_Text.trimmed());
    const int unit = run_services::Run_Unit;
    const std::string file(tables::Run_File_Names.Current_File_Name.trimmed());
    // Closes the unit before stopping. The stop does not return, so the code after a failed test
    // can rely on that test having passed.
    auto fail = [&](const std::string& what) {
      runtime::Close_Unit(unit);
      profile_file_error(file, what);
    };
    std::string title;
    if (runtime::Read_Record(unit, title) != runtime::Io_Ok) fail("no title line");
    int points = 0, sets = 0;
    if (runtime::Read_List(unit, {points, sets}) != runtime::Io_Ok) fail("the number of points and sets cannot be read");
    // Checked before the loops below, which use the number of sets as an index into the arrays of
    // the shared profile.
    if (sets > Numerical_Profile_Type::Max_Sets) fail("more than 25 profile sets");
    std::vector<runtime::In_Item> items;
    for (int k = 1; k <= sets; ++k) items.emplace_back(prof.reference[static_cast<std::size_t>(k)]);
    // With no sets the list is empty and no reference record is read; each point then consists of
    // its abscissa alone.
    if (!items.empty() && runtime::Read_List(unit, items) != runtime::Io_Ok)
      fail("the reference values of the sets cannot be read");
    // This limit has to hold before the point loop, which fills the arrays up to index points.
    if (points > Numerical_Profile_Type::Max_Points) {
      runtime::Close_Unit(unit);
      Stop_Run(" => Too many points in numerical profile!");
    }
    if (points < 1) fail("no profile point");
    for (int i = 1; i <= points; ++i) {
      const auto ii = static_cast<std::size_t>(i);
      items.clear();
      // The read list is rebuilt for each point, as its targets change with i. With two sets a
      // point takes five numbers: the abscissa, then value and second of set 1, then value and
      // second of set 2.
      items.emplace_back(prof.x[ii]);
      for (int k = 1; k <= sets; ++k) {
        const auto kk = static_cast<std::size_t>(k);
        items.emplace_back(prof.value[kk][ii]);
        items.emplace_back(prof.second[kk][ii]);
      }
      if (runtime::Read_List(unit, items) != runtime::Io_Ok)
        fail("point " + std::to_string(i) + " cannot be read");
      // The abscissas must rise strictly: 0.10 followed by 0.10 stops at point 2. The negated form
      // also refuses an abscissa that is not a number.
      if (i > 1 && !(prof.x[ii] > prof.x[ii - 1])) fail("the abscissas do not increase at point " + std::to_string(i));
    }
    runtime::Close_Unit(unit);
    // The counts and the read flag are set only once every point has been accepted, so the table
    // is not marked as read with part of its points.
    prof.points = points;
    prof.sets = sets;
    prof.read = true;
  }
  auto& shapes = tables::Numerical_Shapes[static_cast<std::size_t>(n)];
  shapes.Numerical_Point_Count = prof.points;
  // A negative number of sets in the file passes the checks above and is stored as 0; the loops
  // over sets then do nothing.
  shapes.Numerical_Shape_Count = std::max(prof.sets, 0);
  for (int k = 1; k <= prof.sets; ++k) shapes.Numerical_Shape_Positions[static_cast<std::size_t>(k)] = prof.reference[static_cast<std::size_t>(k)];
  for (int i = 1; i <= prof.points; ++i) {
    shapes.Numerical_Shape_Offsets[static_cast<std::size_t>(i)] = prof.x[static_cast<std::size_t>(i)];
    // The index order changes here: the shared table is held by set and then point, the pattern's
    // by point and then set. The numbers in second are not copied and stay in the shared profile.
    for (int k = 1; k <= prof.sets; ++k)
      shapes.Numerical_Shape_Values(i, k) = prof.value[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)];
  }
}

}  // namespace qv::setup
