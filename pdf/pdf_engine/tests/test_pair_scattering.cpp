// Scattering powers and the table of pair kinds: the numbering over the
// upper triangle, labels, weights and amplitudes, and the refusals.
#include <gtest/gtest.h>

#include "library/structure/chem_tables.h"
#include "pdf/pdf_engine/tests/pdf_job.h"

namespace qv::pdf_engine::testing {
namespace {

Phase_In phase_of(std::vector<std::pair<std::string, std::string>> atoms, float bmean) {
  Phase_In ph;
  ph.cell = {10, 10, 10, 90, 90, 90};
  for (std::size_t k = 0; k < atoms.size(); ++k)
    ph.atoms.push_back({atoms[k].first, atoms[k].second, 0.1f * static_cast<float>(k), 0, 0, 1, 0.5f});
  ph.bmean = bmean;
  return ph;
}

TEST(PairScattering, KindsLabelsWeightsAndAmplitudes) {
  const struct {
    std::vector<std::pair<std::string, std::string>> atoms;
    float bmean;
    std::vector<std::string> labels;
    std::vector<float> amp;
    std::vector<std::array<float, 2>> bij;
  } cases[] = {
      {{{"Fe1", "Fe"}}, 26, {"Fe1-Fe1"}, {1.0f}, {{26, 26}}},
      {{{"Fe1", "Fe"}, {"O1", "O"}}, 17, {"Fe1-Fe1", "Fe1-O1", "O1-O1"},
       {26.0f * 26 / 17 / 17, 26.0f * 8 / 17 / 17, 8.0f * 8 / 17 / 17}, {{26, 26}, {26, 8}, {8, 8}}},
      // Twelve-character labels: the pair label keeps 20 characters.
      {{{"Fe1234567890", "Fe"}, {"O12345678901", "O"}}, 17,
       {"Fe1234567890-Fe12345", "Fe1234567890-O123456", "O12345678901-O123456"}, {}, {}},
      // Atoms of one element with their own labels are kinds of their own.
      {{{"Fe1", "Fe"}, {"Fe2", "Fe"}}, 26, {"Fe1-Fe1", "Fe1-Fe2", "Fe2-Fe2"}, {1, 1, 1}, {}},
  };
  for (const auto& c : cases) {
    Pattern_In pin;
    pin.npts = 10;
    setup_job(pin, {phase_of(c.atoms, c.bmean)});
    std::string out;
    ASSERT_EQ(run_caught([] { Set_Pdf_Scattering(); }, out), -1) << out;
    const Pair_Scattering_Type& t = Pair_Scattering_Table(1, 1);
    ASSERT_EQ(t.npk(), static_cast<int>(c.labels.size()));
    for (std::size_t k = 0; k < c.labels.size(); ++k) EXPECT_EQ(t.label[k].str(), (c.labels[k] + std::string(20, ' ')).substr(0, 20));
    for (std::size_t k = 0; k < c.amp.size(); ++k) EXPECT_FLOAT_EQ(t.amp[k], c.amp[k]) << c.labels[k];
    for (std::size_t k = 0; k < c.bij.size(); ++k) EXPECT_EQ(t.bij[k], c.bij[k]) << c.labels[k];
    ASSERT_EQ(t.tensor.size(), c.labels.size());
    for (const auto& v : t.tensor) EXPECT_EQ(v, (std::array<float, 6>{}));
  }
  // The numbering of four atoms, row by row over the upper triangle.
  Pattern_In pin;
  pin.npts = 10;
  setup_job(pin, {phase_of({{"A1", "C"}, {"A2", "C"}, {"A3", "C"}, {"A4", "C"}}, 6)});
  std::string out;
  ASSERT_EQ(run_caught([] { Set_Pdf_Scattering(); }, out), -1);
  const Pair_Scattering_Type& t = Pair_Scattering_Table(1, 1);
  const int want[4][4] = {{1, 2, 3, 4}, {2, 5, 6, 7}, {3, 6, 8, 9}, {4, 7, 9, 10}};
  for (int k = 1; k <= 4; ++k)
    for (int l = 1; l <= 4; ++l) EXPECT_EQ(t.kind(k, l), want[k - 1][l - 1]) << k << "," << l;
}

TEST(PairScattering, PowersByRadiation) {
  std::string out;
  float z = 0, b = 0, none = -1;
  ASSERT_EQ(run_caught(
                [&] {
                  z = Get_Scattering_Power(0, "Fe1");
                  b = Get_Scattering_Power(1, "Ni");
                  none = Get_Scattering_Power(1, "Xx");
                },
                out),
            -1);
  EXPECT_EQ(z, 26.0f);
  EXPECT_EQ(b, chem_tables::Find_Scattering_Length("NI"));
  EXPECT_GT(b, 1.0f);  // 1.03 (10^-12 cm)
  EXPECT_EQ(none, 0.0f);
}

TEST(PairScattering, RefusesWhatHasNoWeight) {
  const struct {
    int radiation;
    std::string element;
    float bmean;
    std::string said;
  } cases[] = {
      {2, "Fe", 26, "\n  Don't understand the radiation type\n\n => Press <enter> to finish \n"},
      {0, "Xx", 26, " => The element of 'Qq1' is not in the element table: it has no X-ray scattering power\n"},
      {1, "Xx", 0, " => The average scattering power of phase 1 for pattern 1 is zero or missing"},
  };
  for (const auto& c : cases) {
    Pattern_In pin;
    pin.npts = 10;
    pin.radiation = c.radiation;
    Phase_In ph = phase_of({{"Qq1", "Fe"}}, c.bmean == 0 ? 1 : c.bmean);
    setup_job(pin, {ph});
    auto& a = prd::Pdf_Run_Data.asym_atoms[0].Atoms[0];
    a.Chem_Symbol = c.element;
    prd::Pdf_Run_Data.phases[0].b_mean = {c.bmean};
    std::string out;
    EXPECT_EQ(run_caught([] { Set_Pdf_Scattering(); }, out), 1);
    EXPECT_NE(out.find(c.said), std::string::npos) << out;
  }
  // A kind count that does not fit the atom list.
  Pattern_In pin;
  pin.npts = 10;
  setup_job(pin, {phase_of({{"Fe1", "Fe"}, {"O1", "O"}}, 17)});
  prd::Pdf_Run_Data.phases[0].npair_kinds = 2;
  std::string out;
  EXPECT_EQ(run_caught([] { Set_Pdf_Scattering(); }, out), 1);
  EXPECT_NE(out.find("Phase 1 declares 2 kinds of pairs for 2 atoms: 3 expected"), std::string::npos) << out;
}

}  // namespace
}  // namespace qv::pdf_engine::testing
