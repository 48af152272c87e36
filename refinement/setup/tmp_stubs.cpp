namespace qv::reflections { void Set_Abscor_Coeffs(float) {} }
