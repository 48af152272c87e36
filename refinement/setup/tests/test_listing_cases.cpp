// The cases of the conditions listing, the correction, profile and
// spectrum files, the banner, the wavelength rule and the anomalous class.
#include <filesystem>
#include <fstream>
#include <string>

#include "library/peaks/asym_quadrature.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/setup/conditions_listing.h"
#include "refinement/setup/pattern_description.h"
#include "refinement/setup/pattern_model_lines.h"
#include "refinement/setup/tests/listing_support.h"
#include "refinement/tables/profile_shape_state.h"
#include "refinement/tables/wavelength_rule.h"

using namespace qv;
using listing_test::Listing_Fixture;

namespace {

class Cases : public Listing_Fixture {
 protected:
  std::vector<std::string> out() const { return listing(); }
  static void clear_listings() {
    runtime::Connect_Unit_To_Memory(7, "");
    runtime::Connect_Unit_To_Memory(8, "");
  }
};

TEST_F(Cases, DataFileLineAndTitle) {
  tables::Control_File_Head.W_PAT[1] = 0.75f;
  name_pattern(1, "sample", ".dat");
  setup::List_Data_File_Line(1);
  const std::string l = out()[0];
  ASSERT_EQ(l.size(), 132u);
  EXPECT_EQ(l.substr(0, 29), " => DAT file code: sample.dat");
  EXPECT_EQ(l.substr(39, 33), " -> Relative contribution: 0.7500");
  EXPECT_EQ(summary()[0], l);
  // No extension: the name alone; a name past column 40 is overwritten there.
  clear_listings();
  name_pattern(1, "sample", "");
  setup::List_Data_File_Line(1);
  EXPECT_EQ(out()[0].substr(0, 26), " => DAT file code: sample ");
  clear_listings();
  name_pattern(1, std::string(40, 'x'), ".dat");
  setup::List_Data_File_Line(1);
  EXPECT_EQ(out()[0].substr(19, 20), std::string(20, 'x'));
  EXPECT_EQ(out()[0].substr(39, 26), " -> Relative contribution:");

  const std::pair<const char*, const char*> titles[] = {
      {"COMM Corundum", " => Title: Corundum"}, {"Corundum", " => Title:Corundum"}, {"COMM", " => Title:"}};
  for (const auto& [title, line] : titles) {
    clear_listings();
    tables::Control_File_Head.Title = title;
    setup::Write_Summary_Title();
    EXPECT_EQ(summary().back(), line);
  }
}

// The conditions block by Cry, Iwg, Int and the signed Nba.
TEST_F(Cases, ConditionsBlockBranches) {
  auto& p = tables::Pattern_Tables(1);
  p.Job = 0;
  p.Npr = 5;
  // Cry 1: only the header, the job description and the correction line.
  tables::Job_Controls.Cry = 1;
  p.Cor = 3;  // a Cor other than 1 or 2 reads the title line only
  write_file("job.cor", "title only\n");
  setup::List_Pattern_Conditions(1);
  const std::vector<std::string> expected = {
      "", " ==> CONDITIONS OF THIS RUN FOR PATTERN No.:  1", "",
      runtime::Fixed_Text<132>(" => Refinement/Calculation of X-ray integrated intensity data (Laue or Monochromatic)").str(),
      " => Intensities corrections in file *.cor"};
  EXPECT_EQ(out(), expected);
  EXPECT_EQ(summary(), expected);
  tables::Job_Controls.Cry = 0;
  p.Cor = 0;
  // Iwg 5 gives the conventional weights; Int set ends the block there.
  const std::pair<int, const char*> weights[] = {
      {5, " => Conventional weights: w=1.0/Variance(yobs)"},
      {1, " => Maximum Likelihood weighting scheme ( w=1/(calculated variance) )"},
      {2, " => Unit weights will be applied"}};
  for (const auto& [iwg, line] : weights) {
    clear_listings();
    p.Iwg = iwg;
    setup::List_Pattern_Conditions(1);
    EXPECT_TRUE(has_line(out(), line)) << iwg;
  }
  clear_listings();
  p.Int_Pattern = true;
  p.Iwg = 2;
  setup::List_Pattern_Conditions(1);
  EXPECT_EQ(out().back(), " => Modified weights: w(H)=1.0/(Variance(GobsH)+0.2*(GobsH+2GcalH)/3)");
  p.Int_Pattern = false;
  // The read-background flag and Ppl by the signed Nba.
  const struct {
    int nba, sign;
    bool flag;
    int ppl;
    const char* line;
  } bkg[] = {
      {2, -1, true, 2, " => Background adjusted by Fourier filtering "},
      {2, 1, false, 0, " => Background linearly interpolated between the    2 points given"},
      {1, 1, true, 0, " => Background read from file"},
      {3, -1, true, 0, " => Background adjusted by 12-terms polynomial function "},
      {8, -1, false, 0, " => Background interpolated by cubic splines between the    8 points given"},
  };
  for (const auto& c : bkg) {
    clear_listings();
    p.Nba = c.nba;
    p.Background_Sign = c.sign;
    p.Ppl = 0;
    setup::List_Pattern_Conditions(1);
    EXPECT_EQ(p.Read_Background, c.flag) << c.nba * c.sign;
    EXPECT_EQ(p.Ppl, c.ppl) << c.nba * c.sign;
    EXPECT_TRUE(has_line(out(), c.line)) << c.nba * c.sign;
  }
}

TEST_F(Cases, JobDescriptions) {
  auto& p = tables::Pattern_Tables(1);
  auto job_lines = [&](int job, bool integrated) {
    clear_listings();
    p.Job = job;
    p.Int_Pattern = integrated;
    p.Xray_Pattern = 0;
    setup::List_Job_Description(1);
    std::vector<std::string> t;
    for (const auto& l : out()) t.emplace_back(runtime::Trim_Right(l));
    return t;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(job_lines(-1, true),
            (V{" => Refinement/Calculation of Neutron integrated intensity(Laue or monochromatic) data or Flipping Ratios",
               " => Neutron Time-Of-Flight data"}));
  EXPECT_EQ(job_lines(4, true), (V{" => Global Refinement of Electron diffraction data"}));
  EXPECT_EQ(job_lines(-4, false), (V{" => Global Refinement of Electron diffraction data",
                                     " => Calculation of Electron Diffraction structure factors"}));
  EXPECT_EQ(job_lines(-2, false), V{});
  EXPECT_EQ(p.Xray_Pattern, 0);
  job_lines(0, false);
  EXPECT_EQ(p.Xray_Pattern, 1);
  // Pattern calculation: Job 2 is marked X-ray; |Job| above 4 stops.
  clear_listings();
  p.Job = 2;
  p.Ilo = -2;
  setup::List_Pattern_Calculation(1);
  EXPECT_EQ(out(), (V{" => Pattern calculation, X-ray", "    Debye-Scherrer Geometry (X-rays)"}));
  p.Job = -3;
  p.Xray_Pattern = 0;
  p.Uni = 3;
  clear_listings();
  setup::List_Pattern_Calculation(1);
  EXPECT_EQ(out(), (V{" => Abcisa variable is Q in recipr. Angstr", " => Pattern calculation, Neutrons"}));
  p.Job = 5;
  EXPECT_EQ(stop_text([] { setup::List_Pattern_Calculation(1); }), " Invalid JOBTYP");  // the box drops trailing blanks
}

TEST_F(Cases, CorrectionFiles) {
  auto& p = tables::Pattern_Tables(1);
  // Cor 1: 200 rows, the first 150 taken.
  std::string table = "intensity corrections\n";
  for (int i = 1; i <= 200; ++i) table += " " + std::to_string(i) + ".5 " + std::to_string(1000 + i) + "\n";
  write_file("job.cor", table);
  p.Cor = 1;
  setup::Read_Correction_File(1);
  EXPECT_EQ(p.Cor_Count, 150);
  EXPECT_FLOAT_EQ(p.Cor_Sigma[150], 150.5f);
  EXPECT_FLOAT_EQ(p.Cor_Coeff[150], 1150.0f);
  // A short table keeps the rows read.
  write_file("job.cor", "t\n 1 2\n\n 3 4\n");
  setup::Read_Correction_File(1);
  EXPECT_EQ(p.Cor_Count, 2);
  // Cor 2 of kind 2: coefficients with their deviations, over several lines.
  p.Cor = 2;
  write_file("job.cor", "t\n 2 5 3\n 1.0 0.1 2.0\n 0.2 3.0 0.3\n");
  setup::Read_Correction_File(1);
  EXPECT_EQ(p.Cor_Kind, 2);
  EXPECT_EQ(p.Cor_Function, 5);
  EXPECT_EQ(p.Cor_Count, 3);
  EXPECT_FLOAT_EQ(p.Cor_Coeff[2], 2.0f);
  EXPECT_FLOAT_EQ(p.Cor_Sigma[3], 0.3f);
  // Faults of the file stop the run and name it (never stale rows).
  const std::pair<int, const char*> bad[] = {
      {1, "t\n 1 2\n 3 x\n"},       // a row that cannot be read
      {2, "t\n 1 1 151\n"},          // more coefficients than the table holds
      {2, "t\n 2 1 3\n 1 0.1 2\n"},  // the file ends early
      {2, "t\n 1 1\n"},              // no count
  };
  for (const auto& [cor, text] : bad) {
    p.Cor = cor;
    write_file("job.cor", text);
    const std::string box = stop_text([] { setup::Read_Correction_File(1); });
    EXPECT_NE(box.find("job.cor"), std::string::npos) << text << " -> " << box;
  }
  p.Cor = 1;
  write_file("job.cor", "t\n 1 2\n 3 x\n");
  EXPECT_NE(stop_text([] { setup::Read_Correction_File(1); }).find("line 3"), std::string::npos);
  std::filesystem::remove("job.cor");
  EXPECT_NE(stop_text([] { setup::Read_Correction_File(1); }), "");
}

TEST_F(Cases, NumericalProfileFile) {
  set_dimensions(4000, 2);
  for (int n = 1; n <= 2; ++n) tables::Pattern_Tables(n).Npr = 8;
  write_file("job.shp", "numerical profile\n 3 2\n 20.0 80.0\n -1.0 0.1 0 0.2 0\n 0.0 1.0 0 0.9 0\n 1.0 0.1 0 0.2 0\n");
  setup::Write_Summary_Title();  // a new run
  setup::Read_Numerical_Profile(1);
  // Read once per run: the second pattern takes the tables as read.
  std::filesystem::remove("job.shp");
  setup::Read_Numerical_Profile(2);
  const auto& s = tables::Numerical_Shapes[2];
  EXPECT_EQ(s.Numerical_Point_Count, 3);
  EXPECT_EQ(s.Numerical_Shape_Count, 2);
  EXPECT_FLOAT_EQ(s.Numerical_Shape_Positions[2], 80.0f);
  EXPECT_FLOAT_EQ(s.Numerical_Shape_Offsets[1], -1.0f);
  EXPECT_FLOAT_EQ(s.Numerical_Shape_Values(2, 2), 0.9f);
  // 151 points: the stop before any point is read.
  const std::pair<const char*, const char*> bad[] = {
      {"t\n 151 1\n 20.0\n", " => Too many points in numerical profile!"},
      {"t\n 3 26\n", "more than 25 profile sets"},
      {"t\n 0 1\n 20.0\n", "no profile point"},
      {"t\n 2 1\n 20.0\n 0.0 1.0 0\n 0.0 1.0 0\n", "do not increase"},
      {"t\n 2 1\n 20.0\n 0.0 1.0 0\n", "point 2 cannot be read"},
  };
  for (const auto& [text, what] : bad) {
    write_file("job.shp", text);
    setup::Write_Summary_Title();
    EXPECT_NE(stop_text([] { setup::Read_Numerical_Profile(1); }).find(what), std::string::npos) << text;
  }
  std::filesystem::remove("job.shp");
  std::filesystem::remove("global.shp");
  setup::Write_Summary_Title();
  EXPECT_NE(stop_text([] { setup::Read_Numerical_Profile(1); }), "");
}

// A damaged incident-spectrum file stops the run naming the file, the line
// and the field: wavelengths that do not ascend, a value that is not
// finite, fewer than two points.
TEST_F(Cases, SpectrumFileFaults) {
  set_dimensions(4000, 1);
  auto& p = tables::Pattern_Tables(1);
  p.Histogram_File = "spectrum.dat";
  const std::pair<const char*, const char*> bad[] = {
      {"! flux\n 0.8 1.0\n 1.2 2.0\n 1.1 2.5\n", "spectrum.dat, line 4: field 1 (wavelength) does not ascend"},
      {" 0.8 1.0\n 1.2 inf\n", "spectrum.dat, line 2: field 2 (flux) is not a finite number"},
      {" nan 1.0\n", "spectrum.dat, line 1: field 1 (wavelength) is not a finite number"},
      {"XY\n 1.5 2.0\n", "spectrum.dat holds 1 points: at least two are needed"},
  };
  for (const auto& [text, what] : bad) {
    write_file("spectrum.dat", text);
    const std::string box = stop_text([] { setup::Read_Spectrum_File(1); });
    EXPECT_NE(box.find(what), std::string::npos) << text << " -> " << box;
  }
  write_file("spectrum.dat", " 0.8 1.0\n 1.2 2.0\n");
  EXPECT_EQ(stop_text([] { setup::Read_Spectrum_File(1); }), "");
  EXPECT_EQ(p.Histogram_Count, 2);
  std::filesystem::remove("spectrum.dat");
}

TEST_F(Cases, ModelLinesOfTheOptions) {
  auto& p = tables::Pattern_Tables(1);
  using V = std::vector<std::string>;
  // Ins -4 and -11 as 4 and 11; Ins 4 adds the polarisation line.
  for (int ins : {4, -4}) {
    clear_listings();
    p.Ins = ins;
    setup::List_Data_Format_Line(1);
    EXPECT_EQ(out(), (V{"", " => Data in BNBL(Synchrotron) format for pattern:  1"}));
  }
  clear_listings();
  p.Ins = -11;
  setup::List_Data_Format_Line(1);
  EXPECT_EQ(summary()[1], " => Variable time data collection (format as LHPM) for pattern:  1");
  clear_listings();
  p.Ins = 4;
  p.Cthm = 0.91f;
  p.Rpolarz = 0.5f;
  p.muR = 0.0f;
  p.Iabscor = 1;
  setup::List_Wavelength_Block(1);
  EXPECT_TRUE(has_line(summary(), " => Polarization=   0.5000"));
  EXPECT_EQ(out().back(), " => Absorption correction (AC), muR-eff =   0.0000  0.0000");  // no geometry line
  clear_listings();
  p.Ins = 5;
  p.muR = 0.5f;
  p.Iabscor = 3;
  p.Ratio_Was_Negative = 1;
  setup::List_Wavelength_Block(1);
  EXPECT_FALSE(has_line(out(), " => Polarization=   0.5000"));
  EXPECT_TRUE(has_line(out(), " => Different U,V,W parameters for Lambda(2) will be read"));
  EXPECT_EQ(out().back(), " => Absorption correction (AC), muR-eff =   0.5000  0.0000");
  // Microabsorption only for Ilo 0, 3 or -1.
  clear_listings();
  p.Ilo = 1;
  setup::List_Microabsorption(1);
  EXPECT_TRUE(out().empty());
  // Background models of the banner: +4 nothing, -1 three blocks, -2 the window.
  clear_listings();
  p.Nba = 4;
  p.Background_Sign = 1;
  setup::List_Background_Parameters(1);
  EXPECT_TRUE(out().empty());
  p.Nba = 1;
  p.Background_Sign = -1;
  setup::List_Background_Parameters(1);
  EXPECT_EQ(out().size(), 12u);
  EXPECT_EQ(out()[8], " => Background D(i) parameters and codes ==>");
  clear_listings();
  p.Nba = 2;
  p.Fourier_Filtering_Window = 100.0f;
  setup::List_Background_Parameters(1);
  EXPECT_EQ(out(), (V{" => Window for Fourier filtering :  100.00"}));
  EXPECT_EQ(summary(), out());
  // Profile 7 sets up the axial-divergence quadrature.
  peaks::Peak_Shapes.Asym_Quadrature_Set = false;
  p.Npr = 7;
  setup::List_Profile_Function(1);
  EXPECT_TRUE(peaks::Peak_Shapes.Asym_Quadrature_Set);
  // A time-of-flight pattern with Npr 7: the three-line block only.
  clear_listings();
  p.Uni = 1;
  p.Npr = 7;
  setup::List_Instrument_Constants(1);
  EXPECT_EQ(out().size(), 3u);
}

TEST_F(Cases, InstrumentListLinesAndCycles) {
  set_dimensions(4000, 2);
  auto& jc = tables::Job_Controls;
  jc.Nph = 1;
  jc.NCY = 20;
  auto& p1 = tables::Pattern_Tables(1);
  auto& p2 = tables::Pattern_Tables(2);
  p1.Job = 1;
  p1.Ins = 0;
  p1.Ls3 = 1;
  p2.Job = 2;  // a calculated pattern: one cycle
  p2.Ins = 13;
  p2.Uni = 1;
  setup::List_Job_Options();
  EXPECT_EQ(jc.NCY, 1);
  EXPECT_EQ(p1.Ls3, 0);
  EXPECT_TRUE(has_line(out(), " => Number of cycles:    1"));
  EXPECT_TRUE(has_line(out(), " => Data supplied in free format for pattern:  1"));
  EXPECT_TRUE(has_line(summary(), " => Data supplied in free format for pattern:  1"));
  EXPECT_TRUE(has_line(summary(), " => Invalid instr parameter for pattern:  2"));
  EXPECT_FALSE(has_line(out(), " => Invalid instr parameter for pattern:  2"));
  EXPECT_FALSE(has_line(out(), " => Print merged reflection list"));
  // Cry 1: no instrument lines, the two-factor relaxation form, the EPS line.
  clear_listings();
  jc.Cry = 1;
  setup::List_Job_Options();
  EXPECT_FALSE(has_line(out(), " => Base of peaks: 2.0*HW*    8.00"));
  EXPECT_FALSE(has_line(out(), " => for halfwidth/strain/size parameters:  1.00"));
  EXPECT_TRUE(has_line(out(), " => EPS-value for convergence:    0.1"));
  // A search run: the two-factor relaxation form and no EPS line.
  clear_listings();
  jc.Cry = 3;
  jc.Nre = 2;  // a search over no parameter stops the run
  setup::List_Job_Options();
  const auto o = out();
  EXPECT_TRUE(has_line(o, " => for anisotropic temperature factors:  1.00"));
  EXPECT_FALSE(has_line(o, " => for halfwidth/strain/size parameters:  1.00"));
  EXPECT_EQ(std::count(o.begin(), o.end(), std::string(" => EPS-value for convergence:    0.1")), 0);
  EXPECT_NE(std::find(trace.begin(), trace.end(), "List_Annealing_Conditions"), trace.end());
  EXPECT_NE(std::find(trace.begin(), trace.end(), "List_Low_Angle_Scale(2)"), trace.end());
}

// NCY 0 in the control file becomes one cycle, and the listing and the
// screen say so; a calculated pattern's single cycle needs no such line.
TEST_F(Cases, CycleCountOfZeroIsSaid) {
  set_dimensions(4000, 1);
  auto& jc = tables::Job_Controls;
  jc.Nph = 1;
  jc.NCY = 1;
  jc.NCY_Given = 0;
  tables::Pattern_Tables(1).Job = 1;
  setup::List_Job_Options();
  const std::string said = " => NCY = 0 in the control file: one cycle is run (NCY is at least 1)";
  EXPECT_TRUE(has_line(out(), said));
  EXPECT_NE(std::find(messages.begin(), messages.end(), said + "\r\n"), messages.end());
  clear_listings();
  jc.NCY_Given = 3;
  setup::List_Job_Options();
  EXPECT_FALSE(has_line(out(), said));
  clear_listings();
  jc.NCY_Given = -2;
  tables::Pattern_Tables(1).Job = 3;
  setup::List_Job_Options();
  EXPECT_FALSE(has_line(out(), " => NCY = -2 in the control file: one cycle is run (NCY is at least 1)"));
}

// What the cut of the peaks at their base leaves out, beside "Base of
// peaks": a Lorentzian loses 1 - (2/pi) atan(2 Wdt) of its area, a Gaussian
// erfc(2 Wdt sqrt(ln 2)); the exponential tails of a time-of-flight peak
// 4^-Wdt at most.
TEST_F(Cases, ShareOfThePeaksCutAtTheirBase) {
  set_dimensions(4000, 2);
  tables::Job_Controls.Nph = 1;
  auto& p1 = tables::Pattern_Tables(1);
  auto& p2 = tables::Pattern_Tables(2);
  p1.Wdt = 8.0f;
  p2.Uni = 1;
  p2.Wdt = 3.0f;
  setup::List_Job_Options();
  const auto o = out();
  const auto at = std::find(o.begin(), o.end(), " => Base of peaks: 2.0*HW*    8.00");
  ASSERT_NE(at, o.end());
  EXPECT_EQ(*(at + 1), " => Each peak is cut at +-Wdt*FWHM: a Lorentzian loses  3.974 % of its area there, a Gaussian  0.000 %");
  const auto tof = std::find(o.begin(), o.end(), " => Base of peaks: 2.0*HW*    3.00");
  ASSERT_NE(tof, o.end());
  EXPECT_EQ(*(tof + 2), "    beyond, a Lorentzian loses at most 10.514 % of its area, a Gaussian  0.000 %, the exponential tails"
                        " at most 1.562500 %");
  // Once each, on the output listing only.
  EXPECT_FALSE(has_line(summary(), *(at + 1)));
}

TEST_F(Cases, BannerAndRefinedWavelength) {
  auto& p = tables::Pattern_Tables(1);
  auto& gp = tables::Global_Parameters;
  p.Lambda1 = 1.5406f;
  p.Lambda2 = 1.5444f;
  gp.Value(9, 1) = 1.5412f;
  gp.Code(9, 1) = 11.0f;
  setup::List_Pattern_Banner(1);
  // The doublet keeps its ratio, through the one wavelength rule.
  tables::Pattern_Entry cycle;
  cycle.Lambda1 = 1.5406f;
  cycle.Lambda2 = 1.5444f;
  tables::Set_Refined_Wavelength(cycle, 1.5412f);
  EXPECT_EQ(p.Lambda1, 1.5412f);
  EXPECT_EQ(p.Lambda2, cycle.Lambda2);
  EXPECT_NEAR(p.Lambda2, 1.5444 * 1.5412 / 1.5406, 2e-6);
  EXPECT_TRUE(has_line(out(), " => Refined Wavelength:  1.541200   11.00"));
  EXPECT_TRUE(has_line(summary(), " => Wavelength is refined"));
  // Equal wavelengths stay equal; codeword -11 changes nothing.
  p.Lambda1 = p.Lambda2 = 1.5406f;
  setup::List_Pattern_Banner(1);
  EXPECT_EQ(p.Lambda1, 1.5412f);
  EXPECT_EQ(p.Lambda2, 1.5412f);
  p.Lambda1 = 1.5406f;
  p.Lambda2 = 1.5444f;
  gp.Code(9, 1) = -11.0f;
  setup::List_Pattern_Banner(1);
  EXPECT_EQ(p.Lambda1, 1.5406f);
  EXPECT_EQ(p.Lambda2, 1.5444f);
  // Signed Nba -3: both polynomial writes; +3: none here.
  clear_listings();
  p.Nba = 3;
  p.Background_Sign = -1;
  setup::List_Pattern_Banner(1);
  EXPECT_TRUE(has_line(out(), " => Background parameters and codes ==>"));
  EXPECT_EQ(out().size(), 4u + 6u + 2u + 2u);
  clear_listings();
  p.Background_Sign = 1;
  setup::List_Pattern_Banner(1);
  EXPECT_FALSE(has_line(out(), " => Background parameters and codes ==>"));
  // A time-of-flight origin of 11000 microseconds is listed whole.
  clear_listings();
  p.Nba = 0;
  p.Uni = 1;
  p.Bkpos = 11000.0f;
  setup::List_Pattern_Banner(1);
  EXPECT_TRUE(has_line(out(), " => Origin of polynomial at 2theta/TOF/E(KeV):    11000.000  "));
  // A Laue pattern: the banner only.
  clear_listings();
  p.Uni = 10;
  setup::List_Pattern_Banner(1);
  EXPECT_EQ(out().size(), 4u);
}

TEST_F(Cases, PointLimitAndAnomalousClass) {
  tables::Run_Dimensions.MaxPOINT = 70000;
  observed_data::Pattern_Data(1).NPTS = 70000;
  EXPECT_EQ(stop_text([] { setup::Check_Point_Limit(1); }), "");
  observed_data::Pattern_Data(1).NPTS = 70001;
  EXPECT_EQ(stop_text([] { setup::Check_Point_Limit(1); }), " Too many data points");
  ASSERT_GE(messages.size(), 1u);
  EXPECT_EQ(messages.back(), " => Too many data points NPTS>MaxPOINT!\r\n");
  observed_data::Pattern_Data(1).NPTS = 0;

  const struct {
    int job;
    float lambda;
    int cls;
  } cases[] = {{0, 1.5406f, 3}, {2, 2.2897f, 1}, {0, 0.5f, 5}, {4, 1.9f, 2}, {-4, 0.71f, 4}, {1, 1.5406f, 0}, {3, 0.5f, 0}};
  for (const auto& c : cases) {
    auto& p = tables::Pattern_Tables(1);
    p.Job = c.job;
    p.Lambda1 = c.lambda;
    p.Anomalous_Class = 9;
    setup::Set_Anomalous_Class(1);
    EXPECT_EQ(p.Anomalous_Class, c.cls) << c.job << " " << c.lambda;
  }
}

TEST_F(Cases, SpectrumFiles) {
  set_dimensions(12, 2);
  auto& p1 = tables::Pattern_Tables(1);
  auto& p2 = tables::Pattern_Tables(2);
  p1.Histogram_File = "short.dat";
  p2.Histogram_File = "long.dat";
  write_file("short.dat", "! flux\nTITLE\n 0.8 1\n 1.0 2\n 1.2 3\n");
  std::string longer;
  for (int i = 1; i <= 12; ++i) longer += " " + std::to_string(0.5 + 0.1 * i) + " " + std::to_string(i) + "\n";
  longer += "XY not a point\n oops\n";
  write_file("long.dat", longer);
  // A second, longer file in the same run has room of its own.
  setup::Read_Spectrum_File(1);
  setup::Read_Spectrum_File(2);
  EXPECT_EQ(p1.Histogram_Count, 3);
  EXPECT_EQ(p2.Histogram_Count, 12);
  EXPECT_FLOAT_EQ(dimensions::Refinement_Arrays.BK(12, 2), 12.0f);
  EXPECT_FLOAT_EQ(p2.Lambda_max, 1.7f);
  EXPECT_FLOAT_EQ(p1.Lambda_norm, 1.0f);
  // MaxPOINT + 1 points: the stop, naming the file.
  write_file("long.dat", longer + " 9.9 13\n");
  EXPECT_NE(stop_text([] { setup::Read_Spectrum_File(2); }).find("long.dat"), std::string::npos);
  std::filesystem::remove("long.dat");
  EXPECT_NE(stop_text([] { setup::Read_Spectrum_File(2); }).find("long.dat of pattern 2 cannot be opened"), std::string::npos);
  // The tabulated model with fewer than one point names the pattern.
  p2.Inc_Spect = -1;
  EXPECT_NE(stop_text([] { setup::List_Laue_Pattern(2); }).find("Pattern 2"), std::string::npos);
}

}  // namespace
