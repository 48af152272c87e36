// Generator of the rutile example job. Runs the truth control file
// rutile_truth.pcr as a pattern calculation (Job 3) in this process, draws
// Poisson counts around its calculated profile plus background from a fixed
// seed, and writes the X,Y,sigma data file rutile.dat and the starting
// control file rutile.pcr with perturbed values and refinement codes.
//   gen_rutile <folder of rutile_truth.pcr> <scratch folder> <output folder>
// The scratch folder receives the truth run's listings; the output folder the
// two job files. The same build gives the same files byte for byte.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "library/random/random_discrete.h"
#include "platform/os/files.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/uniform_random.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/run/engine_stages.h"
#include "refinement/run/job_files.h"
#include "refinement/run/run_refinement.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/run_services/sinks.h"
#include "refinement/run_services/stop_request.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

using namespace qv;

namespace {

// The truth of the job (also in rutile_truth.pcr and README.md).
constexpr double A = 4.5937, C = 2.9587, X_O = 0.3048, B_Ti = 0.45, B_O = 0.60;
constexpr double Scale = 43.0, Eta = 0.5, U = 0.08, V = -0.15, W = 0.10, Zero = 0.02;
constexpr double Bkg[6] = {200.0, -30.0, 10.0, 0.0, 0.0, 0.0};

std::string f(const char* fmt, double v) { return runtime::Format_Text(fmt, {v}); }

// The starting control file: a and c +0.05 % (+0.3 % moves the peaks at
// 140 degrees by twice their width, beyond what the cycles can pull in), x 0.300, B 1.0, scale x 0.7,
// zero 0, the widths, eta and the background off by 30 to 50 %.
std::string starting_control_file() {
  const double a = A * 1.0005, c = C * 1.0005, x = 0.300, b = 1.0, s = Scale * 0.7, z = 0.0;
  const double u = U * 1.4, v = V * 0.6, w = W * 1.35, eta = Eta * 0.65;
  const double bk[3] = {Bkg[0] * 1.3, Bkg[1] * 0.6, Bkg[2] * 1.5};
  std::string t;
  auto line = [&](const std::string& l) { t += l + "\n"; };
  line("Rutile TiO2, neutrons 1.5 A: the example job, from perturbed starting values");
  line("!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut");
  line("   1   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0");
  line("!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana");
  line("   0   0   1   0   1   0   0   0   0   3  10   0   0   0   0   0   0");
  line("! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR");
  line(" 1.500000 1.500000  0.00000   80.000 10.0000  0.0000  0.0000    0.00    0.0000  0.0000");
  line("!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0");
  line(" 30  0.05  1.00  1.00  1.00  1.00    10.0000   0.050000   150.0000   0.000   0.000");
  line("!");
  line("      14    !Number of refined parameters");
  line("!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE");
  line(f("(F9.5)", z) + "   11.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0");
  line("!   Background coefficients");
  line(f("(F9.3)", bk[0]) + f("(F9.3)", bk[1]) + f("(F9.3)", bk[2]) + "    0.000    0.000    0.000");
  line("    21.00    31.00    41.00     0.00     0.00     0.00");
  line("!-------------------------------------------------------------------------------");
  line("Rutile TiO2");
  line("!");
  line("!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More");
  line("   2   0   0 0.0 0.0 0.0   0   0   0   0   0          0.000   0   5   0");
  line("!");
  line("P 42/m n m                <--Space group symbol");
  line("!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes");
  line("Ti     TI     0.00000  0.00000  0.00000" + f("(F9.5)", b) + "   0.12500   0   0   0    0");
  line("                 0.00     0.00     0.00   131.00      0.00");
  line("O      O    " + f("(F9.5)", x) + f("(F9.5)", x) + "  0.00000" + f("(F9.5)", b) + "   0.25000   0   0   0    0");
  line("               121.00   121.00     0.00   141.00      0.00");
  line("!-------> Profile Parameters for Pattern #  1");
  line("!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model");
  line(f("(F9.4)", s) + f("(F9.4)", eta) + "   0.0000   0.0000   0.0000   0.0000       0");
  line("    51.00    61.00     0.00     0.00     0.00     0.00");
  line("!       U         V          W           X          Y        GauSiz   LorSiz Size-Model");
  line(f("(F9.4)", u) + f("(F9.4)", v) + f("(F9.4)", w) + "   0.0000   0.0000   0.0000   0.0000    0");
  line("    71.00    81.00    91.00     0.00     0.00     0.00     0.00");
  line("!     a          b         c        alpha      beta       gamma      #Cell Info");
  line(f("(F11.6)", a) + f("(F11.6)", a) + f("(F11.6)", c) + "  90.000000  90.000000  90.000000");
  line("   101.00   101.00   111.00     0.00     0.00     0.00");
  line("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L");
  line("  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000");
  line("     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00");
  line("!  2Th1/TOF1    2Th2/TOF2  Pattern to plot");
  line("      10.000     150.000       1");
  return t;
}

bool write_file(const std::string& path, const std::string& text) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  return std::fclose(out) == 0 && ok;
}

int fail(const std::string& why) {
  std::fprintf(stderr, " gen_rutile: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  runtime::Set_Command_Arguments(argc, argv);
  run::Install_Engine_Stages();
  if (argc != 4) return fail("usage: gen_rutile <truth folder> <scratch folder> <output folder>");
  // The run makes the scratch folder current: every folder is taken from here.
  const std::string here = os::current_directory() + "/";
  const auto full = [&](std::string p) { return !p.empty() && p[0] == '/' ? p : here + p; };
  const std::string truth_dir = full(argv[1]), scratch = full(argv[2]), output = full(argv[3]);
  std::string why;
  if (!os::copy_file(truth_dir + "/rutile_truth.pcr", scratch + "/rutile_truth.pcr", &why)) return fail(why);

  // The truth run, quietly, in the scratch folder.
  tables::Platform_Tag = "UNIX";
  tables::OS_Tag = "LIN";
  tables::Directory_Separator = "/";
  run_services::Stop_Request_Check_On = false;
  run_services::Set_Message_Sink({[](std::string_view) {}, [](run_services::Box_Kind, std::string_view,
                                                               std::string_view text) {
                                    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
                                  }});
  run::Job_Directory = scratch + "/";
  if (run::Job_From_Arguments("rutile_truth", std::nullopt) == run::Job_Outcome::Refused) {
    return fail("the truth job was refused");
  }
  run::Run_Refinement(1);
  if (run::Last_LSQ_Error != 0) return fail("the truth run failed");

  // The counts: calculated profile plus background, drawn from a fixed seed.
  const auto& R = dimensions::Refinement_Arrays;
  const int npts = tables::Pattern_Tables(1).Npts;
  runtime::Set_Random_Seed(20240521, 1234567);
  std::string data = "XYDATA\n";
  data += "TITLE Rutile TiO2, neutrons 1.5 A, simulated counts\n";
  data += "COMM  Poisson counts around the calculated profile of rutile_truth.pcr\n";
  data += "COMM  columns: 2theta, counts, sigma = sqrt(max(counts, 1))\n";
  data += "COMM  written by gen_rutile\n";
  data += "COMM\n";
  float top = 0.0f;
  for (int i = 1; i <= npts; ++i) {
    const float mean = R.Y(i, 1);
    top = std::max(top, mean);
    int k = 0;
    deviates::Poisson_Deviate(mean, k);
    const double sigma = std::sqrt(static_cast<double>(std::max(k, 1)));
    data += runtime::Format_Text("(F10.4,I10,F10.3)", {static_cast<double>(R.TXV(i, 1)), k, sigma}) + "\n";
  }
  if (!write_file(output + "/rutile.dat", data)) return fail("cannot write " + output + "/rutile.dat");
  if (!write_file(output + "/rutile.pcr", starting_control_file())) return fail("cannot write " + output + "/rutile.pcr");
  std::printf(" gen_rutile: %d points, largest mean count %.1f\n", npts, static_cast<double>(top));
  return 0;
}
