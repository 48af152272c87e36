// The newer pattern formats, each from small fixtures written by
// data/gen_formats.py: the values and listings of each format, xylib's
// reading of the formats it knows, the point limit and the failures.
#include <cmath>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/observed_data/tests/obs_support.h"
#include "refinement/tables/irf_tables.h"

using namespace qv;
using obs_test::Obs_Fixture;

namespace {

class Formats : public Obs_Fixture {
 protected:
  void SetUp() override {
    Obs_Fixture::SetUp();
    observed_data::Reset_Pattern_Reader();
    observed_data::Pattern_Data = observed_data::Pattern_Data_Type{};
  }
  void TearDown() override {
    observed_data::Reset_Pattern_Reader();
    Obs_Fixture::TearDown();
  }
  // Fixture `name` of data/formats as the data file of pattern n.
  static void use(int n, const std::string& name, int ins) {
    std::filesystem::copy_file(std::string(QV_TEST_DATA_DIR) + "/formats/" + name, name,
                               std::filesystem::copy_options::overwrite_existing);
    use_file(n, name, ins);
  }
  void read(int n, const std::string& name, int ins) {
    use(n, name, ins);
    const std::string box = stop_text([n] { observed_data::Read_Pattern_Data(n); });
    if (!box.empty()) ADD_FAILURE() << name << " stopped: " << box << "\n" << joined_messages();
  }
  static std::vector<std::vector<double>> table(const std::string& name) {
    std::vector<std::vector<double>> out;
    std::ifstream f(std::string(QV_TEST_DATA_DIR) + "/formats/" + name);
    for (std::string l; std::getline(f, l);) {
      std::stringstream s(l);
      std::vector<double> row;
      for (double v; s >> v;) row.push_back(v);
      if (!row.empty()) out.push_back(row);
    }
    return out;
  }
  static int npts(int n = 1) { return observed_data::Pattern_Data(n).NPTS; }
  static float txv(int i, int n = 1) { return dimensions::Refinement_Arrays.TXV(i, n); }
  static float y(int i, int n = 1) { return dimensions::Refinement_Arrays.Y(i, n); }
  static float var(int i, int n = 1) { return dimensions::Refinement_Arrays.VAR(i, n); }
  static int iww(int i, int n = 1) { return dimensions::Refinement_Arrays.IWW(i, n); }
  static const tables::Pattern_Entry& pat(int n = 1) { return tables::Pattern_Tables(n); }
  std::string joined_messages() const {
    std::string s;
    for (const auto& m : messages) s += m + "\n";
    return s;
  }
  // A data file that stops the reader: its box and a line of its messages.
  struct Refusal {
    const char* what;
    std::string file, text;
    int ins;
    std::string box, message;
  };
  void expect_refusals(std::span<const Refusal> cases) {
    for (const Refusal& c : cases) {
      SCOPED_TRACE(c.what);
      observed_data::Reset_Pattern_Reader();
      messages.clear();
      write_file(c.file, c.text);
      use_file(1, c.file, c.ins);
      EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }), c.box);
      EXPECT_NE(joined_messages().find(c.message), std::string::npos) << joined_messages();
    }
  }
};

// ---- Multi-bank time of flight -------------------------------------------

TEST_F(Formats, MultibankTwoPatternsOnOneFile) {
  set_dimensions(4000, 2);
  use(1, "tof_two.dat", 14);
  use_file(2, "tof_two.dat", -14);
  observed_data::Read_Pattern_Data(1);
  EXPECT_EQ(npts(1), 3);
  // 1.5 +- 0.1 without fac_y: 1500, 10000, weight 1.
  EXPECT_FLOAT_EQ(y(1), 1500.0f);
  EXPECT_FLOAT_EQ(var(1), 10000.0f);
  EXPECT_EQ(iww(1), 1);
  EXPECT_FLOAT_EQ(observed_data::Pattern_Data(1).Sample_Temperature, 300.0f);
  EXPECT_EQ(observed_data::Pattern_Data(1).Run_Number, 12345);
  EXPECT_NEAR(pat(1).Step, 10.0f, 1e-5f);  // summed from zero
  EXPECT_EQ(observed_data::Pattern_Data(1).Constant_Step, 0);
  const auto l = listing();
  EXPECT_TRUE(has_line(l, " -> Format ISIS multi-bank "));
  EXPECT_TRUE(has_line(l, " -> Title: GEM test sample T=300.0K"));
  EXPECT_TRUE(has_line(l, " -> Temperature read in Kelvin:  300.00"));
  EXPECT_TRUE(has_line(l, " -> COMMENT: Instrument: GEM"));
  EXPECT_TRUE(runtime::Unit_Is_Open(observed_data::Data_Unit));
  observed_data::Read_Pattern_Data(2);
  EXPECT_EQ(npts(2), 2);
  EXPECT_FLOAT_EQ(txv(1, 2), 2000.0f);
  EXPECT_FLOAT_EQ(y(2, 2), 6000.0f);
  EXPECT_EQ(observed_data::Pattern_Data(2).Run_Number, 0);  // later banks take none
  EXPECT_FALSE(runtime::Unit_Is_Open(observed_data::Data_Unit));
}

TEST_F(Formats, MultibankRalfAgainstNumpyAndClearedForTheNextFile) {
  read(1, "tof_ralf.dat", 14);
  const auto want = table("tof_ralf_expected.txt");
  ASSERT_EQ(npts(), static_cast<int>(want.size()));  // one point fewer than read
  ASSERT_EQ(npts(), 4);
  for (int i = 1; i <= npts(); ++i) {
    const auto& w = want[static_cast<std::size_t>(i - 1)];
    EXPECT_FLOAT_EQ(txv(i), static_cast<float>(w[0]));
    EXPECT_NEAR(y(i), w[1], 1e-6 * w[1]) << i;
    EXPECT_NEAR(var(i), w[2], 1e-6 * w[2]) << i;
    EXPECT_EQ(iww(i), std::max(1L, std::lround(w[1] / w[2])));
  }
  EXPECT_TRUE(has_line(listing(), " => Input Data for RALF binning type are internally modified"));
  // A later file of the run without RALF keeps its values.
  read(1, "tof_two.dat", 14);
  EXPECT_FLOAT_EQ(y(1), 1500.0f);
  EXPECT_FLOAT_EQ(var(1), 10000.0f);
}

TEST_F(Formats, MultibankRalfHoldsForTheLaterBanksOfItsFile) {
  set_dimensions(4000, 2);
  write_file("ralf2.dat", "title\nBANK 1 RALF\n1000 1 0.1\n1010 1 0.1\n1030 1 0.1\n"
                          "BANK 2\n2000 1 0.1\n2020 1 0.1\n2060 1 0.1\n");
  use_file(1, "ralf2.dat", 14);
  use_file(2, "ralf2.dat", 14);
  observed_data::Read_Pattern_Data(1);
  observed_data::Read_Pattern_Data(2);
  EXPECT_EQ(npts(2), 2);
  EXPECT_FLOAT_EQ(y(1, 2), 1000.0f / 20.0f);
  EXPECT_FLOAT_EQ(y(2, 2), 1000.0f / 40.0f);
}

TEST_F(Formats, MultibankZeroSigmaAndTemperatureKeywords) {
  read(1, "tof_zero_sigma.dat", 14);
  EXPECT_FLOAT_EQ(var(2), y(2));
  EXPECT_FLOAT_EQ(y(2), 6000.0f);
  EXPECT_TRUE(has_line(listing(),
                       "    Warning! Problem reading variances! => Variance assumed to be equal to Intensity "));
  EXPECT_FLOAT_EQ(observed_data::Pattern_Data(1).Sample_Temperature, 295.0f);
  observed_data::Pattern_Data(1).Sample_Temperature = 7.0f;
  runtime::Connect_Unit_To_Memory(7, "");
  read(1, "tof_notemp.dat", 14);
  EXPECT_FLOAT_EQ(observed_data::Pattern_Data(1).Sample_Temperature, 12.5f);  // TSAMP, no T= in the title
  for (const auto& l : listing()) EXPECT_EQ(l.find("Temperature read in Kelvin"), std::string::npos);
  EXPECT_TRUE(has_line(listing(), "    Maximum R-expected:      18.1071"));
}

// ---- PANalytical ---------------------------------------------------------

TEST_F(Formats, PanalyticalExtensionsAndCsv) {
  for (const char* f : {"pan.csv", "pan.Csv", "pan.CSv"}) {
    SCOPED_TRACE(f);
    read(1, f, 13);
    ASSERT_EQ(npts(), 5);
    EXPECT_FLOAT_EQ(txv(2), 10.02f);
    EXPECT_FLOAT_EQ(y(1), 153.0f);  // a comma
    EXPECT_FLOAT_EQ(y(2), 160.0f);  // a blank
    EXPECT_FLOAT_EQ(var(3), 1.0f);
    EXPECT_FLOAT_EQ(var(4), 250.0f);
    EXPECT_EQ(observed_data::Pattern_Data(1).Constant_Step, 0);
  }
  const auto l = listing();
  EXPECT_TRUE(has_line(l, "      Extension:  .Csv  "));
  EXPECT_TRUE(has_line(l, " -> Title of data file: Corundum test"));
  EXPECT_TRUE(has_line(l, " -> K-Alpha1 wavelength:    1.54060"));
  EXPECT_TRUE(has_line(l, " -> Data angle range:   10.00000  10.08000"));
  EXPECT_TRUE(has_line(l, " -> No. of points:     5"));
  use(1, "pan.csV", 13);
  EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }), " Invalid INSTR parameter");
  EXPECT_NE(joined_messages().find("The extension '.csV' of pan.csV"), std::string::npos);
}

TEST_F(Formats, JcpRecordsWithinNpoints) {
  dimensions::Refinement_Arrays.Y(13, 1) = -7.0f;
  read(1, "pan.jcp", 13);
  EXPECT_EQ(npts(), 12);
  EXPECT_FLOAT_EQ(y(12), 12.0f);
  EXPECT_FLOAT_EQ(y(13), -7.0f);  // points 13 to 15 of the last record are not stored
  EXPECT_NEAR(txv(7), 10.12f, 1e-5f);  // record 2 at 10.1, plus one step
  EXPECT_TRUE(has_line(listing(), " -> Final   angle:   10.22000"));
  runtime::Connect_Unit_To_Memory(7, "");
  read(1, "pan_nolast.jcp", 13);
  for (const auto& l : listing()) EXPECT_EQ(l.find("Final   angle"), std::string::npos);
  EXPECT_EQ(npts(), 12);
}

TEST_F(Formats, XrdmlScansSummed) {
  read(1, "three.xrdml", 13);
  const auto sum = table("three_sum.txt");
  ASSERT_EQ(npts(), 1000);
  for (int i = 1; i <= 1000; ++i) EXPECT_EQ(y(i), static_cast<float>(sum[static_cast<std::size_t>(i - 1)][0])) << i;
  EXPECT_FLOAT_EQ(y(6), 0.0f);
  EXPECT_FLOAT_EQ(var(6), 1.0f);
  EXPECT_FLOAT_EQ(var(7), y(7));
  set_dimensions(5000, 1);
  read(1, "step.xrdml", 13);
  EXPECT_EQ(npts(), 4001);
  EXPECT_FLOAT_EQ(pat().Step, 0.02f);
  EXPECT_FLOAT_EQ(pat().Thmin, 10.0f);
}

// The files of version 1.5 on hold each scan's counts under "counts", and a
// scan taken with the automatic attenuator gives its factors, which
// multiply its counts (and their squares the variances). Before, such a
// file was refused ("<intensities unit="counts"> string not found!"), and
// the counts behind the attenuator were read as counted.
TEST_F(Formats, XrdmlCountsOfTheNewerLayoutAndAttenuationFactors) {
  const std::string head = "<xrdMeasurement>\r\n<positions axis=\"2Theta\" unit=\"deg\">\r\n"
                           "<startPosition>10.00</startPosition>\r\n<endPosition>10.08</endPosition>\r\n</positions>\r\n";
  write_file("newer.xrdml", head + "<beamAttenuationFactors>1 1 22.5 22.5 1</beamAttenuationFactors>\r\n"
                                   "<counts unit=\"counts\">100 200 30 40 500</counts>\r\n"
                                   "<counts unit=\"counts\">1 2 3 4 5</counts>\r\n</xrdMeasurement>\r\n");
  use_file(1, "newer.xrdml", 13);
  EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }), "") << joined_messages();
  ASSERT_EQ(npts(), 5);
  EXPECT_NEAR(pat().Step, 0.02f, 1e-7f);
  EXPECT_FLOAT_EQ(y(3), 678.0f);  // 22.5 x 30 + 3
  EXPECT_FLOAT_EQ(y(5), 505.0f);
  EXPECT_FLOAT_EQ(var(3), 30 * 22.5f * 22.5f + 3);
  EXPECT_FLOAT_EQ(var(5), 505.0f);
  const struct {
    const char* factors;
    const char* message;
  } faults[] = {
      {"1 1 0 1 1", " => newer.xrdml: line 6: field 3 (attenuation factor): '0' is not above 0"},
      {"1 1 x 1 1", " => newer.xrdml: line 6: field 3 (attenuation factor): 'x' is not a number"},
      {"1 1 1", "the scan gives 3 attenuation factors for 5 counts"},
  };
  for (const auto& c : faults) {
    SCOPED_TRACE(c.factors);
    observed_data::Reset_Pattern_Reader();
    messages.clear();
    write_file("newer.xrdml", head + "<beamAttenuationFactors>" + c.factors + "</beamAttenuationFactors>\r\n"
                                     "<counts unit=\"counts\">100 200 30 40 500</counts>\r\n</xrdMeasurement>\r\n");
    use_file(1, "newer.xrdml", 13);
    EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }), " Program interrupted");
    EXPECT_NE(joined_messages().find(c.message), std::string::npos) << joined_messages();
  }
}

// A scan of no constant step gives the 2-theta of every count as a list of
// positions. Before, the start of the next axis (omega) was taken for the
// first 2-theta and the points were spread at a constant step from it.
TEST_F(Formats, XrdmlTwoThetaAxisAsAListOfPositions) {
  const auto scan = [](const std::string& list, const std::string& counts) {
    return "<scan>\r\n<positions axis=\"2Theta\" unit=\"deg\">\r\n<listPositions>" + list +
           "</listPositions>\r\n</positions>\r\n<positions axis=\"Omega\" unit=\"deg\">\r\n"
           "<startPosition>5.00</startPosition>\r\n<endPosition>5.07</endPosition>\r\n</positions>\r\n"
           "<beamAttenuationFactors>1 1 22.5 22.5 1</beamAttenuationFactors>\r\n<counts unit=\"counts\">" +
           counts + "</counts>\r\n</scan>\r\n";
  };
  const std::string list = "10.00 10.02 10.05 10.09 10.14";
  write_file("list.xrdml", "<xrdMeasurement>\r\n" + scan(list, "100 200 30 40 500") + scan(list, "1 2 3 4 5") +
                               "</xrdMeasurement>\r\n");
  use_file(1, "list.xrdml", 13);
  EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }), "") << joined_messages();
  ASSERT_EQ(npts(), 5);
  const float want[] = {10.00f, 10.02f, 10.05f, 10.09f, 10.14f};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(txv(i), want[i - 1]) << i;
  EXPECT_EQ(observed_data::Pattern_Data(1).Constant_Step, 0);
  EXPECT_FLOAT_EQ(pat().Thmin, 10.00f);
  EXPECT_FLOAT_EQ(pat().Thmax, 10.14f);
  EXPECT_NEAR(pat().Step, 0.035f, 1e-6f);
  EXPECT_FLOAT_EQ(y(3), 22.5f * 33);
  EXPECT_FLOAT_EQ(var(3), 33 * 22.5f * 22.5f);
  // Scan 1 on lines 2 to 12 (list on line 4, counts on line 11), scan 2 on
  // lines 13 to 23 (list on line 15, counts on line 22).
  const struct {
    std::string body;
    const char* message;
  } faults[] = {
      {scan("10.00 10.02 10.05", "1 2 3 4 5"), " => list.xrdml: line 11: the scan gives 3 2Theta positions for 5 counts"},
      {scan(list, "1 2 3 4 5") + scan(list, "1 2 3 4 5 6"),
       " => list.xrdml: line 22: the scan gives 5 2Theta positions for 6 counts"},
      {scan("10.00 10.02 1O.05 10.09 10.14", "1 2 3 4 5"),
       " => list.xrdml: line 4: field 3 (2Theta position): '1O.05' is not a number"},
      {scan("10.00 10.02 10.02 10.09 10.14", "1 2 3 4 5"),
       " => list.xrdml: line 4: field 3 (2Theta position): '10.02' does not increase"},
      {scan(list, "1 2 3 4 5") + scan("10.00 10.02 10.05 10.09 10.15", "1 2 3 4 5"),
       " => list.xrdml: line 15: scan 2: its 2Theta positions are not the first scan's"},
  };
  for (const auto& c : faults) {
    SCOPED_TRACE(c.message);
    observed_data::Reset_Pattern_Reader();
    messages.clear();
    write_file("list.xrdml", "<xrdMeasurement>\r\n" + c.body + "</xrdMeasurement>\r\n");
    use_file(1, "list.xrdml", 13);
    EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }), " Program interrupted");
    EXPECT_NE(joined_messages().find(c.message), std::string::npos) << joined_messages();
  }
}

TEST_F(Formats, XrdmlLineLongerThan256000Characters) {
  set_dimensions(70000, 1);
  std::string counts;
  for (int i = 0; i < 60000; ++i) counts += (i ? " " : "") + std::to_string(100000 + i);
  ASSERT_GT(counts.size(), 256000u);
  write_file("long.xrdml", "<xrdMeasurement>\n<positions axis=\"2Theta\" unit=\"deg\">\n"
                           "<startPosition>5.0</startPosition>\n<endPosition>125.0</endPosition>\n"
                           "<intensities unit=\"counts\">" + counts + "</intensities>\n</xrdMeasurement>\n");
  use_file(1, "long.xrdml", 13);
  observed_data::Read_Pattern_Data(1);
  ASSERT_EQ(npts(), 60000);
  EXPECT_FLOAT_EQ(y(60000), 159999.0f);
}

TEST_F(Formats, UdfFullAndLastLines) {
  const auto counts = table("scan_counts.txt");
  for (const char* f : {"scan.udf", "stepfirst.udf"}) {
    SCOPED_TRACE(f);
    read(1, f, 13);
    ASSERT_EQ(npts(), 3501);  // 437 full lines and one of five
    EXPECT_FLOAT_EQ(pat().Thmin, 10.0f);
    EXPECT_FLOAT_EQ(pat().Step, 0.02f);
    for (int i = 1; i <= 3501; ++i) ASSERT_EQ(y(i), static_cast<float>(counts[static_cast<std::size_t>(i - 1)][0])) << i;
    EXPECT_FLOAT_EQ(y(4), 0.0f);
    EXPECT_FLOAT_EQ(var(4), 1.0f);
  }
  EXPECT_TRUE(has_line(listing(), " -> No. of points:  3501"));
  EXPECT_TRUE(has_line(listing(), " -> Sample Identification: udf test ,/"));
}

// The intensities are taken between their commas, whatever the width of
// their fields: the scan written in fields of eleven columns reads as in
// eight. Before, it was read by column position, each value cut into
// pieces, and the job went on with them.
TEST_F(Formats, UdfFieldsOfOtherWidths) {
  const auto counts = table("scan_counts.txt");
  std::string wide;
  bool data = false;
  std::istringstream in(obs_test::slurp(std::string(QV_TEST_DATA_DIR) + "/formats/scan.udf"));
  for (std::string line; std::getline(in, line);) {
    if (data) {
      std::string out;
      for (std::size_t at = 0; at < line.size();) {
        const std::size_t end = std::min(line.find_first_of(",/", at), line.size());
        const std::string value = line.substr(at, end - at);
        if (value.find_first_not_of(' ') == std::string::npos) break;
        out += std::string(11 - std::min<std::size_t>(11, value.size()), ' ') + value;
        if (end < line.size()) out += line[end];
        at = end + 1;
      }
      line = out;
    }
    data = data || line == "RawScan";
    wide += line + "\n";
  }
  write_file("wide.udf", wide);
  use_file(1, "wide.udf", 13);
  observed_data::Read_Pattern_Data(1);
  ASSERT_EQ(npts(), 3501);
  for (int i = 1; i <= 3501; ++i) ASSERT_EQ(y(i), static_cast<float>(counts[static_cast<std::size_t>(i - 1)][0])) << i;
}

// ---- Multi-detector and NLS formats --------------------------------------

TEST_F(Formats, MultidetectorCodes) {
  read(1, "code1.dat", 1);
  ASSERT_EQ(npts(), 4);
  EXPECT_EQ(iww(2), 1);
  EXPECT_FLOAT_EQ(y(2), 1.0f);
  EXPECT_FLOAT_EQ(var(2), 1.0f);
  EXPECT_FLOAT_EQ(var(3), 100.0f);  // 300 over 3 cells

  read(1, "code2.dat", 2);
  EXPECT_EQ(npts(), 400);
  EXPECT_FLOAT_EQ(pat().Thmin, 5.0f);
  EXPECT_FLOAT_EQ(pat().Thmax, 84.8f);
  EXPECT_FLOAT_EQ(y(1), y(2));
  EXPECT_FLOAT_EQ(y(400), y(399));
  EXPECT_FLOAT_EQ(y(11), 11.0f);
  EXPECT_EQ(observed_data::Pattern_Data(1).Run_Number, 4321);

  tables::Job_Controls.Rpa = 1;
  read(1, "code3.dat", 3);
  EXPECT_EQ(npts(), 20);
  EXPECT_FLOAT_EQ(pat().Thmin, 20.0f);
  EXPECT_FLOAT_EQ(pat().Step, 0.1f);
  EXPECT_FLOAT_EQ(var(2), 101.0f / 2.0f);
  EXPECT_EQ(iww(2), 2);
  const std::string rpa = runtime::Memory_Unit_Output(2);
  EXPECT_EQ(rpa.rfind("DATT     5678   1        4.20", 0), 0u) << rpa;
  EXPECT_EQ(rpa.find("DATT", 4), std::string::npos);  // no second DATT line
  tables::Job_Controls.Rpa = 0;

  read(1, "code4_zero.dat", 4);
  EXPECT_EQ(npts(), 4);
  EXPECT_TRUE(std::isfinite(pat().Count_Normalisation));
  // Y(1) = 0 takes no part: (100 + 100/200 ... ) over the three points with counts.
  EXPECT_NEAR(pat().Count_Normalisation, (100.0 / 100.0 + 100.0 / 200.0 + 17.3f * 17.3f / 300.0) / 3.0, 1e-5);
  EXPECT_FLOAT_EQ(var(1), 1.0f);  // sigma 0 on point 1: the floor

  read(1, "code5.dat", 5);
  EXPECT_EQ(npts(), 4);
  EXPECT_FLOAT_EQ(var(3), 30.0f);
  EXPECT_TRUE(has_line(listing(), "   -> Standard deviations of Yi assumed SQRT(Yi) "));
  EXPECT_FLOAT_EQ(observed_data::Pattern_Data(1).Sample_Temperature, 1.5f);
  read(1, "code5_sigma.dat", 5);
  EXPECT_FLOAT_EQ(y(1), 1e-4f);
  EXPECT_FLOAT_EQ(var(1), 1.0f);
  EXPECT_FLOAT_EQ(var(2), 4.0f);

  read(1, "code6.dat", 6);
  EXPECT_EQ(npts(), 20);  // three records, the last full one not counted
  EXPECT_FLOAT_EQ(pat().Count_Normalisation, 1.0f);
  EXPECT_TRUE(has_line(listing(), "   -> Monitors:    1000.   1000."));
  EXPECT_FLOAT_EQ(observed_data::Pattern_Data(1).Sample_Temperature, 4.2f);
  EXPECT_FLOAT_EQ(y(1), 1.0f);
}

TEST_F(Formats, DatedNlsLayouts) {
  for (const char* f : {"codem4_oct85.dat", "codem4_feb86.dat", "codem4_aug86.dat"}) {
    SCOPED_TRACE(f);
    read(1, f, -4);
    ASSERT_EQ(npts(), 3);
    EXPECT_FLOAT_EQ(y(2), 400.0f);
    EXPECT_FLOAT_EQ(var(2), 400.0f);
    EXPECT_FLOAT_EQ(pat().Thmin, 20.0f);
    EXPECT_FLOAT_EQ(pat().Step, 0.5f);
  }
  use(1, "codem4_bad.dat", -4);
  EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }),
            " Error on Intensity file, check your instr parameter!");
  EXPECT_TRUE(has_line(listing(), "     When was this data taken. OCT85,FEB86 or AUG86 ?"));
}

// ---- UXD -----------------------------------------------------------------

TEST_F(Formats, UxdBlocks) {
  struct Case {
    const char* file;
    int npts;
    std::vector<float> y;
  };
  const Case cases[] = {
      {"counts8.uxd", 16, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
      {"cps.uxd", 3, {1.5f, 2.5f, 0}},                 // _CPS: used as read
      {"tabs.uxd", 6, {1, 2, 3, 4, 5, 6}},             // tabs with an angle column
      {"thetacps.uxd", 3, {10, 0, 0.5f}},              // counts per second times 2.0 s
      {"tworanges.uxd", 3, {7, 8, 9}},                 // a second range ends the data
      {"comma2.uxd", 4, {11, 12, 13, 14}},             // both fields of two-field lines
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    read(1, c.file, 9);
    ASSERT_EQ(npts(), c.npts);
    for (int i = 1; i <= c.npts; ++i) EXPECT_FLOAT_EQ(y(i), c.y[static_cast<std::size_t>(i - 1)]) << i;
    EXPECT_FLOAT_EQ(txv(2), 10.02f);
  }
  read(1, "thetacps.uxd", 9);
  EXPECT_FLOAT_EQ(var(1), 10.0f);
  EXPECT_FLOAT_EQ(var(2), 1.0f);
  EXPECT_FLOAT_EQ(var(3), 0.5f);
  EXPECT_TRUE(has_line(listing(), "    _2THETACPS"));
}

TEST_F(Formats, UxdRangeFromTheAngleColumnAndRateVariances) {
  // A header without "_START" and "_STEPSIZE" had put every point at the
  // angle the tables held (0): the angle column gives the range.
  const std::string head = "; DIFFRAC export\r\n_FILEVERSION=1\r\n_SAMPLE='Al2O3 plate'\r\n_STEPTIME=0.5\r\n";
  write_file("norange.uxd", head + "_2THETACOUNTS\r\n20.0000\t5\r\n20.0102\t6\r\n20.0204\t7\r\n20.0306\t8\r\n");
  use_file(1, "norange.uxd", 9);
  ASSERT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }), "") << joined_messages();
  ASSERT_EQ(npts(), 4);
  EXPECT_NEAR(pat().Thmin, 20.0f, 1e-6);
  EXPECT_NEAR(pat().Step, 0.0102f, 1e-6);
  EXPECT_NEAR(txv(4), 20.0306f, 4e-6);
  EXPECT_FLOAT_EQ(y(4), 8.0f);

  // "_CPS" rates r = N/t: variance r/t, a zero rate that of one count, 1/t^2.
  observed_data::Reset_Pattern_Reader();
  write_file("rates.uxd", "_START=10.0\n_STEPSIZE=0.02\n_STEPTIME=2.0\n_CPS\n 50.5 0 3\n");
  use_file(1, "rates.uxd", 9);
  ASSERT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }), "") << joined_messages();
  ASSERT_EQ(npts(), 3);
  const float want_y[] = {50.5f, 0.0f, 3.0f}, want_var[] = {25.25f, 0.25f, 1.5f};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_FLOAT_EQ(y(i), want_y[i - 1]) << i;
    EXPECT_FLOAT_EQ(var(i), want_var[i - 1]) << i;
  }
  // The range the tables hold (the control file's range line, or the
  // resolution file's) serves a file without range keys.
  observed_data::Reset_Pattern_Reader();
  write_file("tablerange.uxd", "_COUNTS\n 1 2 3\n");
  tables::Pattern_Tables(1).Thmin = 5.0f;
  tables::Pattern_Tables(1).Step = 0.05f;
  use_file(1, "tablerange.uxd", 9);
  EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }), "") << joined_messages();
  EXPECT_FLOAT_EQ(txv(3), 5.1f);
  tables::Pattern_Tables(1).Thmin = tables::Pattern_Tables(1).Step = 0.0f;

  const std::string box = " Error on Socabim UXD Intensity file, check your instr parameter!";
  const Refusal cases[] = {
      {"no step", "u.uxd", "_START=10\n_COUNTS\n1 2\n", 9, box, "no _STEPSIZE line gives the step of the data"},
      {"a step of 0", "u.uxd", "_START=10\n_STEPSIZE=0\n_COUNTS\n1 2\n", 9, box, "_STEPSIZE: the step is 0"},
      {"one line of an angle column", "u.uxd", "_2THETACOUNTS\n20.0 1 2 3\n", 9, box,
       "no _STEPSIZE line gives the step of the data"},
      {"a step time of 0", "u.uxd", "_START=10\n_STEPSIZE=0.02\n_STEPTIME=0\n_CPS\n1 2\n", 9, box,
       "_STEPTIME: the step time is not positive"},
  };
  expect_refusals(cases);
}

// ---- GSAS ----------------------------------------------------------------

TEST_F(Formats, GsasBanks) {
  read(1, "cw_std.gsa", 12);
  ASSERT_EQ(npts(), 12);
  EXPECT_FLOAT_EQ(pat().Thmin, 10.0f);
  EXPECT_FLOAT_EQ(pat().Step, 0.05f);
  EXPECT_EQ(iww(3), 1);
  EXPECT_FLOAT_EQ(y(3), 1.0f);
  EXPECT_FLOAT_EQ(var(3), 1.0f);
  EXPECT_FLOAT_EQ(y(12), 111.0f);
  EXPECT_TRUE(has_line(listing(), " -> IBANK,NCHAN,NREC:     1   12    2"));
  EXPECT_TRUE(has_line(listing(), " -> DATTYP          : STD"));

  tables::Pattern_Tables(1).Job = -1;
  read(1, "tof_std.gsa", 12);
  EXPECT_EQ(npts(), 5);
  EXPECT_FLOAT_EQ(pat().Thmin, 2000.0f);
  EXPECT_FLOAT_EQ(pat().Step, 10.0f);
  EXPECT_EQ(iww(4000), 1);

  read(1, "esd.gsa", 12);
  EXPECT_EQ(npts(), 20);
  EXPECT_FLOAT_EQ(var(4), 1.0f);  // sigma 0: variance 1.0, counted once
  EXPECT_TRUE(has_line(listing(), " => Zero or negative standard deviation at     1 points: variance set to 1.0"));
  tables::IRF_Tables(1).Tof_Min_i = 2000.0f;
  tables::IRF_Tables(1).Tof_Max_i = 18000.0f;
  read(1, "esd.gsa", 12);
  EXPECT_EQ(npts(), 16);  // 2500 .. 17500
  EXPECT_FLOAT_EQ(pat().Thmin, 2500.0f);
  tables::IRF_Tables(1).Tof_Min_i = 1.0f;
  read(1, "esd.gsa", 12);
  EXPECT_EQ(npts(), 20);
  tables::IRF_Tables(1) = tables::IRF_Tables_Type{}(1);

  read(1, "ralf.gsa", 12);
  const auto want = table("ralf_gsa_expected.txt");
  ASSERT_EQ(npts(), 4);  // NCHAN - 1
  for (int i = 1; i <= 4; ++i) {
    const auto& w = want[static_cast<std::size_t>(i - 1)];
    EXPECT_FLOAT_EQ(txv(i), static_cast<float>(w[0]));
    EXPECT_NEAR(y(i), w[1], 1e-6 * w[1]);
    EXPECT_NEAR(var(i), w[2], 2e-6 * w[2]);
  }
  EXPECT_EQ(observed_data::Pattern_Data(1).Constant_Step, 0);
}

TEST_F(Formats, GsasConsecutiveBanks) {
  set_dimensions(4000, 2);
  use(1, "two_banks.gsa", 12);
  use_file(2, "two_banks.gsa", 12);
  observed_data::Read_Pattern_Data(1);
  observed_data::Read_Pattern_Data(2);
  EXPECT_EQ(npts(1), 3);
  EXPECT_EQ(npts(2), 2);
  EXPECT_FLOAT_EQ(y(2, 2), 60.0f);
  EXPECT_FLOAT_EQ(var(2, 2), 30.0f);
  EXPECT_FLOAT_EQ(tables::Pattern_Tables(2).Thmin, 20.0f);
}

// A file as Mantid's SaveGSS writes it for ISIS and SNS: a title padded to
// 80 columns, the parameter file, comment and monitor lines, CR LF, and a
// comment line before each bank. A logarithmic (SLOG) bank has its point i
// at BCOEF1 (1 + dt/t)^(i-1): with 1000 and 0.0005 the times are 1000,
// 1000.5, 1001.00025, 1001.500750125, ... Before, SLOG stopped the reader
// and the second pattern took the comment line for its BANK line.
TEST_F(Formats, GsasLogarithmicBanksAsMantidWritesThem) {
  set_dimensions(4000, 2);
  write_file("mantid.gss",
             "LaB6 NIST RT 4844[V=1] 500Hz" + std::string(52, ' ') +
                 "\r\nInstrument parameter file: POWGEN_2011.prm\r\n"
                 "# Total flight path 63.183m, tth 90deg, DIFC 22531.2\r\n"
                 "# Data for spectrum :1\r\nMonitor: 1234\r\n"
                 "BANK 1 7 2 SLOG 1000.0 1003.0 0.0005 0 ESD\r\n"
                 "   100.0    10.0   -12.0     4.0   121.0    11.0    90.0     9.5    64.0     8.0\r\n"
                 "    49.0     7.0    36.0     6.0" + std::string(48, ' ') + "\r\n"
                 "# Total flight path 63.183m, tth 150deg, DIFC 30000.0\r\n"
                 "# Data for spectrum :2\r\n\r\n"
                 "BANK 2 3 1 SLOG 2000.0 2004.0 0.001 0 STD\r\n"
                 "      40      50      60\r\n");
  tables::Pattern_Tables(1).Job = tables::Pattern_Tables(2).Job = -1;
  use_file(1, "mantid.gss", 12);
  use_file(2, "mantid.gss", 12);
  EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }), "") << joined_messages();
  ASSERT_EQ(npts(1), 7);
  EXPECT_EQ(observed_data::Pattern_Data(1).Constant_Step, 0);
  const double t[] = {1000.0, 1000.5, 1001.00025, 1001.500750125};
  for (int i = 1; i <= 4; ++i) EXPECT_FLOAT_EQ(txv(i), static_cast<float>(t[i - 1])) << i;
  EXPECT_FLOAT_EQ(txv(7), static_cast<float>(1000.0 * std::pow(1.0005, 6)));
  EXPECT_FLOAT_EQ(pat().Thmin, 1000.0f);
  EXPECT_FLOAT_EQ(pat().Thmax, txv(7));
  EXPECT_FLOAT_EQ(y(2), -12.0f);  // a count below zero stays
  EXPECT_FLOAT_EQ(var(2), 16.0f);
  EXPECT_FLOAT_EQ(var(7), 36.0f);
  EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(2); }), "") << joined_messages();
  ASSERT_EQ(npts(2), 3);
  EXPECT_FLOAT_EQ(txv(2, 2), 2002.0f);
  EXPECT_FLOAT_EQ(txv(3, 2), 2004.002f);
  EXPECT_FLOAT_EQ(var(3, 2), 60.0f);
  EXPECT_TRUE(has_line(listing(), "    # Data for spectrum :2"));

  // Logarithmic binning needs a first time and a ratio above zero; a time
  // map is not read.
  const struct {
    const char* bank;
    const char* box;
  } cases[] = {
      {"BANK 1 3 1 SLOG 0.0 2004.0 0.001 0 ESD\n", " => SLOG binning needs a first time and a ratio dt/t above 0"},
      {"BANK 1 3 1 SLOG 2000.0 2004.0 0 0 STD\n", " => SLOG binning needs a first time and a ratio dt/t above 0"},
      {"BANK 1 3 1 TIME_MAP 1 ESD\n", " => GSAS banks of BINTYP=TIME_MAP are not read: a time map is needed in tof.gsa"},
      {"BANK 1 3 1 LOG6 1000 1 0 0 ESD\n", " => Only BINTYP=CONST or SLOG is allowed for ESD data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bank);
    observed_data::Reset_Pattern_Reader();
    write_file("tof.gsa", std::string("t\n") + c.bank + "   100.0    10.0   121.0    11.0    90.0     9.5\n");
    use_file(1, "tof.gsa", 12);
    EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }), c.box) << joined_messages();
  }
}

// GSAS-II writes the constant binning as "CONS" and its own data types
// FXYE (x, y, standard deviation) and FXY (x, y), a point a line in free
// format, x in hundredths of a degree for constant wavelength. Before, CONS
// stopped the reader and FXYE was refused.
TEST_F(Formats, GsasTwoFreeFormatBanksAndTheFourLetterBinning) {
  set_dimensions(4000, 2);
  write_file("gsas2.fxye",
             "Sample 7 from 11-BM\r\nInstrument parameter file:11bmb.prm\r\n"
             "BANK 1 4 4 CONS 500.000 0.500 0 0 FXYE\r\n"
             "      500.00000      4.7129e+01      2.0e+00\r\n"
             "      500.50000      5.1000e+01      3.0e+00\r\n\r\n"
             "      501.00000      1.5e+00         0.0\r\n"
             "      501.50000      6.0e+01         8.0\r\n"
             "BANK 2 3 3 CONS 1000.000 5.000 0 0 STD\r\n"
             " 1   100 2   101 1     0\r\n");
  use_file(1, "gsas2.fxye", 12);
  use_file(2, "gsas2.fxye", 12);
  EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }), "") << joined_messages();
  ASSERT_EQ(npts(1), 4);
  EXPECT_EQ(observed_data::Pattern_Data(1).Constant_Step, 0);
  EXPECT_FLOAT_EQ(txv(1), 5.0f);
  EXPECT_FLOAT_EQ(txv(3), 5.01f);
  EXPECT_FLOAT_EQ(pat().Thmax, 5.015f);
  EXPECT_FLOAT_EQ(y(1), 47.129f);
  EXPECT_FLOAT_EQ(var(2), 9.0f);
  EXPECT_FLOAT_EQ(var(3), 1.0f);  // a deviation of 0: variance 1.0, said once
  EXPECT_FLOAT_EQ(var(4), 64.0f);
  EXPECT_TRUE(has_line(listing(), " -> BINTYP          : CONS"));
  EXPECT_TRUE(has_line(listing(), " => Zero or negative standard deviation at     1 points: variance set to 1.0"));
  // The next pattern takes the STD bank after it, CONS its binning.
  EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(2); }), "") << joined_messages();
  ASSERT_EQ(npts(2), 3);
  EXPECT_FLOAT_EQ(tables::Pattern_Tables(2).Thmin, 10.0f);
  EXPECT_FLOAT_EQ(var(2, 2), 50.5f);

  // Time of flight: x as read, FXY's counts their own variance; what does
  // not read is named with its line and field, and x must increase.
  tables::Pattern_Tables(1).Job = -1;
  const struct {
    const char* text;
    const char* box;
    const char* message;
  } cases[] = {
      {"TOF\nBANK 1 3 3 SLOG 1000 3000 0.0005 0 FXY\n1000.0 12\n1000.5 0\n1001.5 40\n", "", ""},
      {"TOF\nBANK 1 3 3 SLOG 1000 3000 0.0005 0 FXYE\n1000.0 12 3\n1000.5 14\n", " Error on Intensity file, check your instr parameter!",
       " => tof.gsa: line 4: field 3 (standard deviation) is missing: an FXYE line holds x, y and the standard deviation"},
      {"TOF\nBANK 1 3 3 SLOG 1000 3000 0.0005 0 FXY\n1000.0 12\n1000.5 1x4\n", " Error on Intensity file, check your instr parameter!",
       "tof.gsa: line 4: field 2 (intensity): '1x4' is not a number"},
      {"TOF\nBANK 1 3 3 SLOG 1000 3000 0.0005 0 FXY\n1000.0 12\n1000.0 14\n",
       " => Abscissae do not increase in pattern#  1 at point     2 of file tof.gsa", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    observed_data::Reset_Pattern_Reader();
    messages.clear();
    write_file("tof.gsa", c.text);
    use_file(1, "tof.gsa", 12);
    EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }), c.box) << joined_messages();
    EXPECT_NE(joined_messages().find(c.message), std::string::npos) << joined_messages();
  }
  observed_data::Reset_Pattern_Reader();
  write_file("tof.gsa", cases[0].text);
  use_file(1, "tof.gsa", 12);
  observed_data::Read_Pattern_Data(1);
  ASSERT_EQ(npts(1), 3);
  EXPECT_FLOAT_EQ(txv(3), 1001.5f);
  EXPECT_FLOAT_EQ(var(1), 12.0f);
  EXPECT_FLOAT_EQ(var(2), 1.0f);
}

// ---- An independent reader -----------------------------------------------

TEST_F(Formats, EqualToXylib) {
  set_dimensions(5000, 1);
  struct Case {
    const char* file;
    int blocks;  // xylib lists each XRDML scan as its own block; ours are summed
  };
  for (const Case c : {Case{"counts8.uxd", 1}, Case{"three.xrdml", 3}, Case{"step.xrdml", 1}, Case{"scan.udf", 1}}) {
    SCOPED_TRACE(c.file);
    read(1, c.file, std::string(c.file).find(".uxd") != std::string::npos ? 9 : 13);
    const auto ref = table(std::string(c.file) + ".xylib");
    ASSERT_EQ(static_cast<int>(ref.size()), c.blocks * npts());
    for (int i = 1; i <= npts(); ++i) {
      double sum = 0.0;
      for (int b = 0; b < c.blocks; ++b) sum += ref[static_cast<std::size_t>(b * npts() + i - 1)][1];
      const double x = ref[static_cast<std::size_t>(i - 1)][0];
      ASSERT_NEAR(txv(i), x, 1e-6 * std::fabs(x)) << i;
      ASSERT_NEAR(y(i), sum, 1e-6 * std::max(1.0, std::fabs(sum))) << i;
    }
  }
}

// ---- Limits and failures -------------------------------------------------

TEST_F(Formats, OnePointBeyondTheLimit) {
  set_dimensions(100, 1);
  struct Case {
    const char* file;
    int ins;
  };
  const Case cases[] = {{"limit_tof.dat", 14}, {"limit.csv", 13}, {"limit.jcp", 13},   {"limit_code1.dat", 1},
                        {"limit.uxd", 9},      {"limit.gsa", 12}, {"limit.xrdml", 13}, {"limit.udf", 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    observed_data::Reset_Pattern_Reader();
    runtime::Connect_Unit_To_Memory(7, "");
    use(1, c.file, c.ins);
    EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }), " Too many points");
    EXPECT_TRUE(has_line(listing(), " => Program can handle 99 points, "));
  }
}

TEST_F(Formats, FailuresNameTheFileLineAndField) {
  struct Case {
    const char* file;
    int ins;
    const char* box;
    const char* message;  // part of a message line, "" for none
  };
  const Case cases[] = {
      {"bank8.gsa", 12, " => Error in the input GSAS-file: BANK not found!", ""},
      {"dattyp.gsa", 12, " => Only DATTYP=STD, ESD, ALT, FXY or FXYE is allowed: DATTYP=OTHER in dattyp.gsa", ""},
      {"badword.gsa", 12, " => Error in the input GSAS-file: BANK line item not a number!",
       "badword.gsa: line 2: BANK item 2 (NCHAN) 'x12' is not a number"},
      {"short.xrdml", 13, " Program interrupted", " Error reading a profile XRDML-DATA file: error reading the intensities"},
      {"one.xrdml", 13, " Program interrupted", " Error reading a profile XRDML-DATA file: error reading the intensities"},
      {"noclose.xrdml", 13, " Program interrupted", " Error reading a profile XRDML-DATA file: <endPosition> string not found!"},
      {"short.udf", 13, " Program interrupted", "short.udf:     3 of     6 intensities read"},
      {"noequal.uxd", 9, " Error on Socabim UXD Intensity file, check your instr parameter!",
       "noequal.uxd: line 1: _START: no '=' on the line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    observed_data::Reset_Pattern_Reader();
    messages.clear();
    use(1, c.file, c.ins);
    EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }), c.box);
    EXPECT_NE(joined_messages().find(c.message), std::string::npos) << joined_messages();
  }
  // GSAS: RALF abscissae that do not increase, and a window that keeps nothing.
  observed_data::Reset_Pattern_Reader();
  write_file("back.gsa", "t\nBANK 1 3 1 RALF 32000 640 0 0 ALT\n   32000 0.50000.050   32000 0.50000.050   33000 0.50000.050\n");
  use_file(1, "back.gsa", 12);
  EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }),
            " => GSAS RALF abscissae do not increase at point     2 of back.gsa");
  observed_data::Reset_Pattern_Reader();
  tables::IRF_Tables(1).Tof_Min_i = 90000.0f;
  tables::IRF_Tables(1).Tof_Max_i = 95000.0f;
  use(1, "esd.gsa", 12);
  EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }),
            " => No point of pattern#  1 in the window   90000.000   95000.000");
  tables::IRF_Tables(1).Tof_Min_i = tables::IRF_Tables(1).Tof_Max_i = 0.0f;
  set_dimensions(4000, 1);
  observed_data::Reset_Pattern_Reader();
  use(1, "bigcount.uxd", 9);
  EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }), " Too many points");
  observed_data::Reset_Pattern_Reader();
  write_file("nan.dat", "t\nBANK 1\n1000 nan 1\n");
  use_file(1, "nan.dat", 14);
  EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }), " Program interrupted");
  // A negative fac_y, which turned every count of the bank into a point of
  // no counts.
  observed_data::Reset_Pattern_Reader();
  messages.clear();
  write_file("neg.dat", "t\nfac_y -1000\nBANK 1\n1000 1.5 0.1\n1010 1.5 0.1\n");
  use_file(1, "neg.dat", 14);
  EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }), " Error on Intensity file, check your instr parameter!");
  EXPECT_NE(joined_messages().find(" => neg.dat: line 2: the factor fac_y -1000.000 is negative"), std::string::npos)
      << joined_messages();
}

// Data that end before the count their header gives are read as far as
// they go, with a line naming the file, the count and the points read: a
// csv file whose "No. of points" exceeds its lines and that ends with
// "[End]", GSAS banks whose NCHAN exceeds their records and that end with
// "END", at the next BANK line or at the end of the file. Before, the csv
// file and the END line were refused (" '[End]' is not a number"); a value
// that does not read inside the data is still refused.
TEST_F(Formats, DataThatEndBeforeTheirCountAreReadAndSaidSo) {
  const std::string csv_head =
      "Title 1,Short scan\nData angle range,10.0000,10.1000\nScan step size,0.020\nNo. of points,6\n[Scan points]\n"
      "Angle,Intensity\n10.00,153\n10.02,160\n10.04,170\n10.06,250\n";
  struct Case {
    const char* what;
    std::string file, text;
    int ins, points;
    float last;           // the intensity of the last point read
    std::string message;  // "" when the data hold every point
  };
  const Case cases[] = {
      {"csv ending with [End]", "short.csv", csv_head + "[End]\n", 13, 4, 250.0f,
       " => short.csv: line 11: the data end after 4 of the 6 points that No. of points gives"},
      {"csv ending with the file", "short.csv", csv_head, 13, 4, 250.0f,
       " => short.csv: line 10: the data end after 4 of the 6 points that No. of points gives"},
      {"csv of every point", "whole.csv", csv_head + "10.08,7\n10.10,9\n[End]\n", 13, 6, 9.0f, ""},
      // A blank line before a line that is no point ends the data at the blank line.
      {"csv ending with a blank line and a text", "short.csv", csv_head + "\nEnd of scan\n", 13, 4, 250.0f,
       " => short.csv: line 11: the data end after 4 of the 6 points that No. of points gives"},
      {"GSAS STD bank ending with END", "short.gsa",
       "GSAS CW\nBANK 1 25 3 CONST 1000 5 0 0 STD\n"
       " 1   100 1   101 1   102 1   103 1   104 1   105 1   106 1   107 1   108 1   109\n"
       " 1   110 1   111\nEND\n",
       12, 12, 111.0f, " => short.gsa: line 5: the data end after 12 of the 25 points that the BANK line (NCHAN) gives"},
      {"GSAS ESD bank ending with the file", "short.gsa",
       "GSAS ESD\nBANK 1 12 3 CONST 1500 1000 0 0 ESD\n"
       "      10       2      20       2      30       2      40       3      50       2\n"
       "      60       2      70       2\n",
       12, 7, 70.0f, " => short.gsa: line 4: the data end after 7 of the 12 points that the BANK line (NCHAN) gives"},
      {"GSAS STD bank ending at the next BANK line", "short.gsa",
       "GSAS CW\nBANK 1 15 2 CONST 1000 5 0 0 STD\n"
       " 1   100 1   101 1   102 1   103 1   104 1   105 1   106 1   107 1   108 1   109\n"
       "BANK 2 10 1 CONST 1000 5 0 0 STD\n",
       12, 10, 109.0f, " => short.gsa: line 4: the data end after 10 of the 15 points that the BANK line (NCHAN) gives"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    observed_data::Reset_Pattern_Reader();
    messages.clear();
    runtime::Connect_Unit_To_Memory(7, "");
    write_file(c.file, c.text);
    use_file(1, c.file, c.ins);
    EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }), "") << joined_messages();
    EXPECT_EQ(npts(), c.points);
    EXPECT_FLOAT_EQ(y(c.points), c.last);
    if (c.message.empty()) {
      EXPECT_EQ(joined_messages().find("the data end"), std::string::npos) << joined_messages();
    } else {
      EXPECT_NE(joined_messages().find(c.message), std::string::npos) << joined_messages();
      EXPECT_TRUE(has_line(listing(), c.message));
    }
  }
  // A value that does not read inside the data is refused as before.
  observed_data::Reset_Pattern_Reader();
  messages.clear();
  write_file("bad.csv", csv_head.substr(0, csv_head.size() - 10) + "10.06,2x0\n[End]\n");
  use_file(1, "bad.csv", 13);
  EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }), " Program interrupted");
  EXPECT_NE(joined_messages().find(" => bad.csv: line 10: field 2 (intensity): '2x0' is not a number"), std::string::npos)
      << joined_messages();
}

// A csv file as HighScore exports it names its own header keys (units in
// brackets, no "No. of points"): its points run to the end of the data and
// give the range. Before, no count meant no point, and the file was refused
// as a pattern of fewer than two points.
TEST_F(Formats, HighScoreCsvWithoutACountReadsEveryPoint) {
  const std::string head = "[Measurement conditions]\r\nFile name,\"C:\\XRD\\s1.xrdml\"\r\n"
                           "Start position [\xc2\xb0" "2Th.],10.0000\r\nStep size [\xc2\xb0" "2Th.],0.0200\r\n"
                           "K-Alpha1 [\xc3\x85],1.54060\r\n\r\n[Scan points]\r\nAngle,Intensity\r\n"
                           "10.0000,153.00\r\n10.0200,160.00\r\n10.0400,170.50\r\n10.0600,250.00\r\n";
  for (const std::string& tail : {std::string(), std::string("\r\n"), std::string("[End]\r\n")}) {
    SCOPED_TRACE(tail);
    observed_data::Reset_Pattern_Reader();
    messages.clear();
    write_file("hs.csv", head + tail);
    use_file(1, "hs.csv", 13);
    EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }), "") << joined_messages();
    EXPECT_EQ(joined_messages().find("the data end"), std::string::npos) << joined_messages();
    ASSERT_EQ(npts(), 4);
    EXPECT_FLOAT_EQ(y(3), 170.5f);
    EXPECT_FLOAT_EQ(pat().Thmin, 10.0f);
    EXPECT_FLOAT_EQ(pat().Thmax, 10.06f);
    EXPECT_NEAR(pat().Step, 0.02f, 1e-6f);
  }
}

// Blank lines between the intensities and the standard deviations of a
// DMC file, and among the points of a csv file, are passed over. Before, the
// first was refused as a missing standard deviation on the blank line, and
// the second ended the points there (a blank line after the column
// headings gave "No points in the data file").
TEST_F(Formats, BlankLinesBetweenBlocksAndAmongPointsArePassedOver) {
  const std::string dmc = "DMC t\nsecond\n 10 0.1 10.25\n     100     400     900\n";
  const std::string sigmas = "      10      20      30\n";
  const std::string csv = "Title 1,Q\r\nNo. of points,2\r\n[Scan points]\r\nAngle,Intensity\r\n";
  struct Case {
    const char* what;
    std::string file, text;
    int ins;
    float y2, var2;  // point 2
  };
  const Case cases[] = {
      {"code 8, a blank line before the standard deviations", "b8.dat", dmc + "\n" + sigmas, 8, 400.0f, 400.0f},
      {"code 8, blanks and a CR LF line before them", "b8.dat", dmc + "   \t \r\n\n" + sigmas, 8, 400.0f, 400.0f},
      {"csv, a blank line after the column headings", "b.csv", csv + "\r\n10.00,5\r\n10.02,6\r\n", 13, 6.0f, 6.0f},
      {"csv, a blank line between two points", "b.csv", csv + "10.00,5\r\n  \r\n10.02,6\r\n", 13, 6.0f, 6.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    observed_data::Reset_Pattern_Reader();
    messages.clear();
    write_file(c.file, c.text);
    use_file(1, c.file, c.ins);
    EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }), "") << joined_messages();
    EXPECT_EQ(joined_messages().find("the data end"), std::string::npos) << joined_messages();
    EXPECT_EQ(npts(), c.ins == 8 ? 3 : 2);
    if (npts() < 2) continue;
    EXPECT_FLOAT_EQ(y(2), c.y2);
    EXPECT_FLOAT_EQ(var(2), c.var2);
  }
  EXPECT_FLOAT_EQ(var(1), 5.0f);
  EXPECT_FLOAT_EQ(txv(2), 10.02f);
}

// A data line that lacks a value its format needs is refused, naming the
// file, the line and the field, in every reader: a free-format line without
// its intensity, or without the sigma the first data line gives, and a
// fixed-column record cut short inside the data. Before, the missing values
// read as 0 and each such line became points of zero counts (a line of
// rutile's X,Y,sigma file cut to its angle gave chi-square 189), or, in a
// UXD block with an angle column, shifted every later point by a step.
TEST_F(Formats, AShortDataLineIsRefusedNamingItsField) {
  const std::string intensity = " Error on Intensity file, check your instr parameter!";
  const std::string interrupted = " Program interrupted";
  const auto cut = [](const std::string& name, const std::string& from, const std::string& to) {
    std::string text = obs_test::slurp(std::string(QV_TEST_DATA_DIR) + "/" + name);
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << name << ": " << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  const std::string missing = ") is missing: the line holds fewer values than its format ";
  const Refusal cases[] = {
      {"X,Y,sigma, a line cut to its angle", "xy.dat", "XYDATA\nc\nc\nc\nc\nc\n10.00 212 14.6\n10.05\n10.10 221 14.9\n", 10,
       interrupted,
       " => xy.dat: line 8: field 2 (intensity) is missing: the line holds 1 value where a line of Ins 10 holds an "
       "abscissa, an intensity and its sigma"},
      {"X,Y,sigma, a line without its sigma", "xy.dat", "XYDATA\nc\nc\nc\nc\nc\n10.00 212 14.6\n10.05 240\n", 10,
       interrupted,
       " => xy.dat: line 8: field 3 (sigma) is missing: the line holds 2 values where the first data line, line 7, holds 3"},
      {"multi-bank time of flight, a line cut to its time", "tof.dat", "t\nBANK 1\n1000 1.5 0.1\n1010\n1020 1.5 0.1\n", 14,
       interrupted,
       " => tof.dat: line 4: field 2 (intensity) is missing: the line holds 1 value where a line of Ins 14 holds a time "
       "of flight, an intensity and its sigma"},
      {"code 8, a standard deviation", "c8.dat", cut("code8_small.dat", "      10      20      30", "      10      20"), 8,
       intensity, " => c8.dat: line 5: field 3 (standard deviation" + missing + "(10f8.0) reads"},
      {"code 7, a sigma", "c7.dat", cut("code7.dat", "    200.0   2.0", "    200.0"), 7, intensity,
       " => c7.dat: line 2: field 6 (sigma" + missing + "(5(f7.2,1x,f8.1,1x,f5.1)) reads"},
      {"code 11, a count", "c11.dat", cut("code11.dat", "     1       100\n", "     1\n"), 11, intensity,
       " => c11.dat: line 6: field 6 (count" + missing + "(5(f6.0,f10.0)) reads"},
      {"code 1, an intensity", "c1.dat", cut("formats/code1.dat", " 1    50", " 1"), 1, intensity,
       " => c1.dat: line 2: field 8 (intensity" + missing + "(10(i2,f6.0)) reads"},
      {"code 3, an intensity", "c3.dat", cut("formats/code3.dat", " 1     118 2     119", ""), 3, intensity,
       " => c3.dat: line 7: field 18 (intensity" + missing + "(10(i2,f8.0)) reads"},
      {"code 4, a standard deviation", "c4.dat", cut("formats/code4_zero.dat", "     0.0    17.3", "     0.0"), 4,
       intensity, " => c4.dat: line 4: field 4 (standard deviation" + missing + "(10f8.1) reads"},
      {"code -4, a standard deviation", "cm4.dat", cut("formats/codem4_oct85.dat", "400      20", "400"), -4, intensity,
       " => cm4.dat: line 6: field 2 (standard deviation" + missing + "(24x,f7.0,1x,f7.0) reads"},
      {"code 6, a record inside the scan", "c6.dat", cut("formats/code6.dat", " 1    18 1    19", ""), 6,
       intensity, " => c6.dat: line 6: field 18 (intensity" + missing + "(10(i2,f6.0)) reads"},
      {"GSAS, a record inside the bank", "cw.gsa", cut("formats/cw_std.gsa", " 1   105 1   106 1   107 1   108 1   109", ""),
       12, intensity, " => cw.gsa: line 3: field 12 (intensity" + missing + "(10(i2,f6.0)) reads"},
      {"JCP, a record inside the data", "pan.jcp", cut("formats/pan.jcp", "      8.000      9.000     10.000", ""), 13,
       interrupted, " => pan.jcp: line 9: field 4 (intensity" + missing + "(f9.3,1x,5f11.3) reads"},
      {"UXD, an angle without its count", "u.uxd", "_START=10.0\n_STEPSIZE=0.02\n_2THETACOUNTS\n10.00 100\n10.02\n10.04 120\n",
       9, " Error on Socabim UXD Intensity file, check your instr parameter!",
       " => u.uxd: line 5: field 2 (count) is missing: the line holds the angle alone"},
  };
  expect_refusals(cases);
  // Read as before: a file of x and y lines (its variances the intensities),
  // the last record of code 6 (not counted) and the last, partial, record of
  // a GSAS bank.
  struct Kept {
    const char* what;
    std::string file, text;
    int ins, points;
    float last_variance;
  };
  const Kept kept[] = {
      {"X,Y without sigmas", "xy.dat", "XYDATA\nc\nc\nc\nc\nc\n10.00 212\n10.05 240\n10.10 221\n", 10, 3, 221.0f},
      {"code 6 with its last record cut", "c6.dat", cut("formats/code6.dat", " 1    20 1    21 1    22", " 1    20"), 6, 20,
       19.0f},
      {"GSAS with its last record partial", "cw.gsa", cut("formats/cw_std.gsa", "", ""), 12, 12, 111.0f},
  };
  for (const Kept& k : kept) {
    SCOPED_TRACE(k.what);
    observed_data::Reset_Pattern_Reader();
    write_file(k.file, k.text);
    use_file(1, k.file, k.ins);
    EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }), "") << joined_messages();
    EXPECT_EQ(npts(), k.points);
    EXPECT_FLOAT_EQ(var(k.points), k.last_variance);
  }
}

// A value of a data file that does not read stops the run with a line that
// names the file, the line and the field with its value, in the message
// output (and, through the stop reason, on standard error), for every
// reader; the boxes are those of the readers. Each case is a fixture (or a
// small file) with one value changed. Before, most of these gave the box
// alone (" Error on Intensity file, ..."), the free-format readers the line
// number without the file, and a bad value in a csv or GSAS record ended
// the pattern there without a word.
TEST_F(Formats, ABadValueNamesTheFileTheLineAndTheField) {
  const std::string intensity = " Error on Intensity file, check your instr parameter!";
  const auto fixture = [](const std::string& name) { return obs_test::slurp(std::string(QV_TEST_DATA_DIR) + "/" + name); };
  const auto changed = [](std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  const Refusal cases[] = {
      // The step-scan and X,Y,sigma formats of the observed-data reader.
      {"free format, a count", "bad.dat", " 10 0.1 10.3\n 1 2x 3 4\n", 0, intensity,
       " => bad.dat: line 2: field 2 (intensity): '2x' is not a number"},
      {"free format, NaN", "bad.dat", " 10 0.1 10.3\n 1 2\n 3 nan\n", 0, intensity,
       " => bad.dat: line 3: field 2 (intensity): 'nan' is not a finite number"},
      {"free format, too few counts", "bad.dat", " 10 0.1 10.3\n 1 2\n", 0, intensity,
       " => bad.dat: line 2: the file ends before its 4 values (intensity) are read"},
      {"free format, no range line", "bad.dat", "a\nb\nc\nd\ne\nf\ng\nh\n", 0, intensity,
       " => bad.dat: line 8: eight lines that are no comment and hold no Thmin, Step and Thmax"},
      {"free format, a BANK line", "bank.dat", "BANK 1 4x\n 1 2 3 4\n", 0, intensity,
       " => bank.dat: line 1: field 3 (number of points): '4x' is not a number"},
      {"code 8, an intensity", "code8.dat", changed(fixture("code8_small.dat"), "     400", "    4o0."), 8, intensity,
       " => code8.dat: line 4: field 2 (intensity): '4o0.' is not a number"},
      {"code 8, a standard deviation", "code8.dat", changed(fixture("code8_small.dat"), "      30", "     3?0"), 8,
       intensity, " => code8.dat: line 5: field 3 (standard deviation): '3?0' is not a number"},
      {"code 7, the point count", "code7.dat", changed(fixture("code7.dat"), "    2   300", "   2x   300"), 7, intensity,
       " => code7.dat: line 1: field 1 (number of points): '2x' is not an integer"},
      {"code 7, an intensity", "code7.dat", changed(fixture("code7.dat"), "   200.0", "   2o0.0"), 7, intensity,
       " => code7.dat: line 2: field 5 (intensity): '2o0.0' is not a number"},
      {"code 11, a count", "code11.dat", changed(fixture("code11.dat"), "       300", "       3#0"), 11, intensity,
       " => code11.dat: line 6: field 4 (count): '3#0' is not a number"},
      {"X,Y,sigma, an intensity", "xy.dat", "XYDATA\nc\nc\nc\nc\nc\n10 1 1\n10.1 1x 1\n", 10,
       " Program interrupted", " => xy.dat: line 8: field 2 (intensity): '1x' is not a number"},
      {"X,Y,sigma, an abscissa that reads as Inf", "xy.dat", "XYDATA\nc\nc\nc\nc\nc\n10 1 1\ninf 1 1\n", 10,
       " Program interrupted", " => xy.dat: line 8: field 1 (abscissa): 'inf' is not a finite number"},
      {"X,Y,sigma, the INTER line", "xy.dat", "XYDATA\nINTER 1.0 1.0 x 0.1\nc\nc\nc\nc\n10 1 1\n", 10,
       " Program interrupted", " => xy.dat: line 2: field 4 (interpolation switch): 'x' is not an integer"},
      {"multi-bank time of flight, an intensity", "tof.dat", "t\nBANK 1\n1000 1x 1\n", 14, " Program interrupted",
       " => tof.dat: line 3: field 2 (intensity): '1x' is not a number"},
      // The multi-detector formats.
      {"code 1, a cell count", "c1.dat", changed(fixture("formats/code1.dat"), " 3   300", " x   300"), 1, intensity,
       " => c1.dat: line 2: field 5 (cell count): 'x' is not an integer"},
      {"code 4, an intensity", "c4.dat", changed(fixture("formats/code4_zero.dat"), "     200", "     2o0"), 4,
       intensity, " => c4.dat: line 3: field 3 (intensity): '2o0' is not a number"},
      {"code 5, a count", "c5.dat", changed(fixture("formats/code5.dat"), " 10 20 30 40", " 10 20 3o 40"), 5, intensity,
       " => c5.dat: line 7: field 3 (intensity): '3o' is not a number"},
      {"code 5, the NPTS line", "c5.dat", changed(fixture("formats/code5.dat"), " 4 1.5 2.0", " 4 1.5 2.o"), 5,
       intensity, " => c5.dat: line 5: field 3 (regulation temperature): '2.o' is not a number"},
      {"code -4, an intensity", "cm4.dat", changed(fixture("formats/codem4_oct85.dat"), "     400", "     4o0"), -4,
       intensity, " => cm4.dat: line 6: field 1 (intensity): '4o0' is not a number"},
      {"code 6, the step", "c6.dat", changed(fixture("formats/code6.dat"), "   0.100", "   0.1o0"), 6, intensity,
       " => c6.dat: line 2: field 1 (step): '0.1o0' is not a number"},
      {"code 3, the monitor", "c3.dat", changed(fixture("formats/code3.dat"), "  100000", "  1OOOOO"), 3, intensity,
       " => c3.dat: line 4: field 1 (monitor): '1OOOOO' is not a number"},
      // The files of other programs.
      {"GSAS, a record inside the bank", "cw.gsa", changed(fixture("formats/cw_std.gsa"), " 1   103", " 1   1o3"), 12,
       intensity, " => cw.gsa: line 3: field 8 (intensity): '1o3' is not a number"},
      {"GSAS ESD, a standard deviation", "esd.gsa", changed(fixture("formats/esd.gsa"), "      20       2", "      20       ?"),
       12, intensity, " => esd.gsa: line 3: field 4 (standard deviation): '?' is not a number"},
      {"csv, an intensity", "pan.csv", changed(fixture("formats/pan.csv"), "10.04,0", "10.04,x"), 13,
       " Program interrupted", " => pan.csv: line 12: field 2 (intensity): 'x' is not a number"},
      {"JCP, an intensity", "pan.jcp", changed(fixture("formats/pan.jcp"), "      3.000", "      3.0x0"), 13,
       " Program interrupted", " => pan.jcp: line 8: field 4 (intensity): '3.0x0' is not a number"},
      {"UDF, an intensity", "scan.udf", changed(fixture("formats/scan.udf"), "     619,", "     6x9,"), 13,
       " Program interrupted", " => scan.udf: line 7: field 3 (intensity): '6x9' is not a number"},
      {"XRDML, a count", "three.xrdml", changed(fixture("formats/three.xrdml"), "472 312 342", "472 3l2 342"), 13,
       " Program interrupted", " => three.xrdml: line 14: field 2 (count): '3l2' is not a number"},
  };
  expect_refusals(cases);
}

}  // namespace
