// The library's instance of the engines, the QR routines and the step: float.
#include "library/least_squares/lm_engine.h"

#include "library/least_squares/lm_engine_impl.h"
#include "library/least_squares/lm_parameter.h"
#include "library/least_squares/qr_factor.h"
#include "library/least_squares/qr_factor_impl.h"

namespace qv::least_squares {

template void QR_Factorize<float>(int, int, lib::Matrix_View<float>, bool, lib::Vector_View<int>,
                                  lib::Vector_View<float>, lib::Vector_View<float>);
template void QR_Solve<float>(int, lib::Matrix_View<float>, lib::Vector_View<const int>,
                              lib::Vector_View<const float>, lib::Vector_View<const float>, lib::Vector_View<float>,
                              lib::Vector_View<float>);
template void LM_Parameter<float>(int, lib::Matrix_View<float>, lib::Vector_View<const int>,
                                  lib::Vector_View<const float>, lib::Vector_View<const float>, float, float&,
                                  lib::Vector_View<float>, lib::Vector_View<float>);
QV_LSQ_ENGINE_DECLARATIONS(float, )

}  // namespace qv::least_squares
