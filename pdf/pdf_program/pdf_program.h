// The PDF program Kelmora above its engine: the job-file reader, the driver,
// the result files, the refined job file and the VESTA file.
#pragma once
#include "pdf/pdf_program/pdf_driver.h"
#include "pdf/pdf_program/pdf_vesta.h"
#include "pdf/pdf_program/read_pdf_cfl.h"
#include "pdf/pdf_program/refined_cfl.h"
#include "pdf/pdf_program/result_files.h"
