// Text utilities: text basics and the free-format reader, FindFMT, key
// search, fraction, value-with-uncertainty and matrix texts, substrings,
// and whether a writer gives a file's text back whole.
#pragma once
#include "library/text/findfmt.h"
#include "library/text/fraction_text.h"
#include "library/text/key_search.h"
#include "library/text/matrix_text.h"
#include "library/text/substring.h"
#include "library/text/text_basics.h"
#include "library/text/value_sigma.h"
#include "library/text/written_back.h"
