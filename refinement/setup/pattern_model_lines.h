// The model lines of a pattern inside the job options and the pattern
// banner: the data-format line, the wavelength block of angle-dispersive
// data, the microabsorption lines, the instrument constants of time-of-flight
// and energy-dispersive data, the background-model parameters; and the
// incident-spectrum file of a Laue pattern (Uni 10), whose whole block is the
// stage entry List_Laue_Pattern.
// Uses: the run tables, the run arrays (BK), the run services (stop box),
// this folder's listing writes.
#pragma once

namespace qv::setup {

void List_Data_Format_Line(int n);      // Ins 1 to 12 and -4, -11
void List_Wavelength_Block(int n);      // Uni <= 0
void List_Microabsorption(int n);       // Ilo 0, 3 or -1
void List_Instrument_Constants(int n);  // Uni 1 or 2
// Signed Nba +1, -1, -2, -4, -5 (the plain polynomial is the banner's).
void List_Background_Parameters(int n);

// The histogram file of Inc_Spect 2: lines beginning "!", "XY" or "TIT"
// are skipped, every other line is a wavelength and a flux. Sets
// Histogram_Count, Histogram_Wavelengths, the flux in BK(., n) and
// Lambda_min, Lambda_max, Lambda_norm. Lines that cannot be read as two
// numbers are dropped. Stops the run, naming the file, when it cannot be
// opened or holds more points than MaxPOINT (or fewer than two), and
// naming the file, line and field at a value that is not finite or a
// wavelength that does not ascend.
void Read_Spectrum_File(int n);

}  // namespace qv::setup
