! Writes, with gfortran's formatted output, the end-of-run lines that
! test_final_listings.cpp expects for its fixtures (Bragg block, BRAG
! records, parameter table, sequential file), one per line, for
! check_final_lines.py to find in the test source.
program gen_final_lines
  implicit none
  real :: rb1 = 3.5, rb2 = 7.25, rf = 0.0, v = 100.0, sv = 2.0, w = 100.0, sw, atz = 1000.0, b = 1.0
  sw = 100.0 * sqrt(abs(1.0e-6 / 1.0e-4 + 4.0 / 1.0e4 + 1.0e-6 / 1.0e-4 + 4.0 / 1.0e4))
  write(*, '(a)') '     BRAGG R-Factors and weight fractions for Pattern #  1'
  write(*, '(/,'' => Phase:'',I3,5X,A,/,'' => Bragg R-factor: '',G10.3,''   Vol:'',F9.3,''('',F6.3,&
       &'')  Fract(%): '',F7.2,''('',F5.2,'')'',/,'' => Rf-factor='',G10.3,''         ATZ:'',F16.3,&
       &''   Brindley: '',F7.4)') 1, 'Alpha', rb1, v, sv, w, 14.42, rf, atz, b
  write(*, '(/,'' => Phase:'',I3,5X,A,/,'' => Magnetic R-factor: '',G10.3)') 2, 'Beta', rb2
  write(*, '(''BRAG'',I1,2F9.3,4F12.3)') 1, rb1, rf, v, w, atz, b
  write(*, '(''BRAG'',I2,2F9.3,4F12.3)') 12, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0
  write(*, '(5X,A,I4,A,A,G18.8,A,G18.8,A)') ' ->  Parameter number ', 1, ' : ', '               Par_1', 1.25, &
       '( +/-', 0.0625, ' )'
  write(*, '(A,I5,2X,25(F10.4,I9))') 'PARVAL ', 7, 10.0, 1
  write(*, '(A,G17.6)') 'GLOBAL_CHI_2 ', 1.5
  write(*, '(I6,A,2G18.8)') 1, '    Weight_Fraction:', 100.0, 0.0
  write(*, '(I6,A,2G18.8)') 1, '               Par_1', 0.0, 0.01
  write(*, '(I6,A,2G18.8)') 2, '               Par_2', 0.05, 0.01
  if (sw < 0.0) stop 1
end program gen_final_lines
