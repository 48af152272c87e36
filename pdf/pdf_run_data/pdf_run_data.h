// The PDF program's run data and the services below its engine: the pattern
// record and its readers, the phases and the run, the super-cell geometry,
// the formula parser and text helpers, and the program stop.
#pragma once
#include "pdf/pdf_run_data/chemical_formula.h"
#include "pdf/pdf_run_data/pdf_pattern.h"
#include "pdf/pdf_run_data/pdf_text.h"
#include "pdf/pdf_run_data/program_stop.h"
#include "pdf/pdf_run_data/run_data.h"
#include "pdf/pdf_run_data/supercell.h"
