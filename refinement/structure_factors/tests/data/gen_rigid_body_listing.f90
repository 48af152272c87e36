! Writes, with gfortran's formatted output, the .out listing (and after a
! line "SUM" the .sum listing) that test_rigid_body_listings.cpp expects for
! its fixture phase: a free atom with Uij, a standard group, two satellites,
! a TLS group and a three-point group, all listed (negative options), in the
! last cycle. The eigen-analysis of L is left out (its lines are checked
! against numpy instead); check_rigid_body_listing.py compares the result
! with the test's kExpectedOut and kExpectedSum lines.
program gen_rigid_body_listing
  implicit none
  real :: t(6), l(6), s(9), lc(6), sc(9), beta, d2, alpha
  integer :: k
  t = (/0.011, 0.022, 0.033, 0.0, 0.0, 0.0/)
  l = (/0.0012, 0.0021, 0.0015, 0.0003, 0.0001, -0.0002/)
  s = (/0.001, -0.003, 0.002, 0.0005, -0.0004, 0.0002, 0.0003, -0.0001, 0.0006/)
  do k = 1, 6
    lc(k) = l(k) * 3282.8064
  end do
  do k = 1, 9
    sc(k) = s(k) * 57.29578
  end do
  write(*,'(a)') ' '
  write(*,'(a)') '        Rigid-body-constraints / TLS option  Version 2.0 (January 2005)'
  write(*,'(a)') ' '
  write(*,'(a)') '    Groups of atoms moved as rigid units, with translation, libration and screw tensors'
  write(*,'(a)') '    ========================================================================'
  write(*,'(a)') ' '
  write(*,'(a)') ' '
  write(*,'(a,i2)') ' ==========> Phase ', 1
  write(*,'(a)') ' '
  write(*,'(a,i2,a,f8.1,a)') ' => Mass of RBG no.: ', 5, ' is ', 2.0 * 30.97, ' atomic units'
  write(*,'(a,3f9.4)') ' => Fractional coordinates of the Center of Mass:', 0.2, 0.7, 0.7
  write(*,'(a)') ' '
  ! The free atom: U = 0.01 I in a cubic cell of 10 A.
  beta = 19.739208802178716 * 0.01 / 100.0
  write(*,'(1x,a6,3f6.3,a,f6.3)') 'Fe    ', 0.1, 0.2, 0.3, '  Biso:', 0.5
  write(*,'(a)') '==> Converting Uij factors into Betaij factors'
  write(*,'(a,6f10.5)') ' Betaij: ', beta, beta, beta, 0.0, 0.0, 0.0
  ! Standard group C.
  write(*,'(a)') ' '
  write(*,'(a,a,a,i2)') ' ==> Standard option : rigid-body group ', 'C ', ' Nr ', 1
  write(*,'(a,a,a,3f6.3,a,f6.3,a,f6.3,a,f6.3)') ' ', 'C ', ' :', 0.5, 0.5, 0.5, '    Theta :', 0.0, '  Phi :', 0.0, &
       '  Chi :', 0.0
  write(*,'(a)') ' Nr   X     Y     Z     Biso      D     Alpha     Rz'
  write(*,'(1x,i2,3f6.3,4f8.3)') 1, 0.5, 0.5, 0.6, 1.0, 1.0, 0.0, 0.0
  write(*,'(1x,i2,3f6.3,4f8.3)') 2, 0.5, 0.5, 0.5, 1.0, 0.0, 0.0, 0.0
  ! Satellite O on C1 and C2.
  write(*,'(a,a,a,i2,a,a6,a,a6,a,i2)') ' ==> Satellite group ', 'O ', ' Nr ', 2, '  -> reference atoms : (', &
       'C1    ', ',', 'C2    ', ') of group Nr ', 1
  write(*,'(a,a,a,3f6.3,a,f6.3,a,f6.3,a,f6.3)') ' ', 'O ', ' :', 0.5, 0.5, 0.6, '    Theta :', 0.0, '  Phi :', 0.0, &
       '  Chi :', 0.0
  d2 = sqrt(1.2**2 + 1.0**2)
  alpha = acos((1.2**2 + 1.0 - d2**2) / (2.0 * 1.2)) * 57.29578
  write(*,"(' ',i2,3f6.3,f8.3,' D(',i2,'-',i2,') :',f6.3,' (',i2,'-',i2,'-',i2,') :',f8.3,' RZ:',f6.3)") &
       1, 0.62, 0.5, 0.6, 1.5, 1, 1, 1.2, 1, 1, 2, 90.0, 0.0
  write(*,"(' ',i2,3f6.3,f8.3,' D(',i2,'-',i2,') :',f6.3,' (',i2,'-',i2,'-',i2,') :',f8.3,' RZ:',f6.3)") &
       2, 0.5, 0.5, 0.69, 1.5, 2, 1, 0.9, 2, 1, 2, 180.0, 0.0
  ! Satellite N on C1 alone.
  write(*,'(a,a,a,i2,a,a6,a,a6,a,i2)') ' ==> Satellite group ', 'N ', ' Nr ', 3, '  -> reference atoms : (', &
       'C1    ', ',', 'C1    ', ') of group Nr ', 1
  write(*,'(a,a,a,3f6.3,a,f6.3,a,f6.3,a,f6.3)') ' ', 'N ', ' :', 0.5, 0.5, 0.6, '    Theta :', 0.0, '  Phi :', 0.0, &
       '  Chi :', 0.0
  write(*,'(1x,i2,3f6.3,f8.3,a,i2,a,i2,a,f6.3,a,f6.3)') 1, 0.5, 0.6, 0.6, 2.0, ' D(', 1, '-', 1, ') :', 1.0, &
       '                      RZ:', 1.5707964
  write(*,'(a)') ' **** The distance (N2    )-(C1    ) is zero ****'
  write(*,'(1x,i2,3f6.3,f8.3,a,i2,a,i2,a,f6.3,a,f6.3)') 2, 0.5, 0.5, 0.6, 2.0, ' D(', 2, '-', 1, ') :', 0.0, &
       '                      RZ:', 0.0
  ! TLS group S.
  write(*,'(a)') ' '
  write(*,'(a,a,a,i2)') ' ==> Standard option : rigid-body group ', 'S ', ' Nr ', 4
  write(*,'(a,a,a,3f6.3,a,f6.3,a,f6.3,a,f6.3)') ' ', 'S ', ' :', 0.2, 0.2, 0.2, '    Theta :', 0.0, '  Phi :', 0.0, &
       '  Chi :', 0.0
  write(*,'(a,3f6.3)') ' ==> TLS option: coord. of centre of mass:', 0.2, 0.2, 0.2
  write(*,"('    |',3(f6.4,' '),'|    |', 3(f6.2,' '),'|    |',3(f6.4,' '),'|',/, ' T= |       ',"// &
       "2(f6.4,' '),'| L= |       ',2(f6.2,' '),'| S= |', 3(f6.4,' '),'|'/"// &
       " '    |              ',(f6.4,' '),'|    |              ',(f6.2,' '),'|    |', 3(f6.4,' '),'|')") &
       t(1), t(4), t(5), lc(1), lc(4), lc(5), sc(1), sc(4), sc(5), t(2), t(6), lc(2), lc(6), sc(7), sc(2), sc(6), &
       t(3), lc(3), sc(8), sc(9), sc(3)
  write(*,'(a,i2,a,a2,a)') ' => Diagonalization of T-tensor(100xAngstroms**2) of RBG no.', 4, '(', 'S ', ')'
  write(*,'(a)') '    Eigen Value ---->    Eigen vector(Orth. syst.)'
  write(*,'(3x,f10.4,3x,a,3(1x,f10.5))') 1.1, '----', 1.0, 0.0, 0.0
  write(*,'(3x,f10.4,3x,a,3(1x,f10.5))') 2.2, '----', 0.0, 1.0, 0.0
  write(*,'(3x,f10.4,3x,a,3(1x,f10.5))') 3.3, '----', 0.0, 0.0, 1.0
  write(*,'(a,i2,a,a2,a)') ' => Diagonalization of L-tensor(degrees**2) of RBG no.', 4, '(', 'S ', ')'
  write(*,'(a)') '    Eigen Value ---->    Eigen vector(Orth. syst.)'
  write(*,'(a)') 'L1'
  write(*,'(a)') 'L2'
  write(*,'(a)') 'L3'
  write(*,'(a)') ' Nr   X     Y     Z     Biso      D     Alpha     Rz'
  write(*,'(1x,i2,3f6.3,4f8.3)') 1, 0.3, 0.2, 0.2, 0.8, 1.0, 1.5707964, 0.0
  write(*,'(1x,i2,3f6.3,4f8.3)') 2, 0.1, 0.2, 0.2, 0.8, 1.0, 1.5707964, 3.1415927
  ! Three-point group P.
  write(*,'(a)') ' '
  write(*,'(a,a,a,i2)') ' ==> Standard option : rigid-body group ', 'P ', ' Nr ', 5
  write(*,'(a)') ' ==> Generating spherical coordinates'
  write(*,'(a,a,a,3f6.3,a,f6.3,a,f6.3,a,f6.3)') ' ', 'P ', ' :', 0.2, 0.7, 0.7, '    Theta :', 0.0, '  Phi :', 0.0, &
       '  Chi :', 0.0
  write(*,'(a)') ' Nr   X     Y     Z     Biso      D     Alpha     Rz'
  write(*,'(1x,i2,3f6.3,4f8.3)') 1, 0.2, 0.7, 0.8, 0.6, 1.0, 0.0, 0.0
  write(*,'(1x,i2,3f6.3,4f8.3)') 2, 0.2, 0.7, 0.6, 0.6, 1.0, 3.1415927, 0.0
  write(*,'(a)') 'SUM'
  write(*,'(a)') ' '
  write(*,'(a)') ' => TL-tensors of RBG defined for the refined phase(s) below:'
  write(*,'(a)') ' '
  write(*,'(a,i2,a,a2,a)') ' => Diagonalization of T-tensor(100xAngstroms**2) of RBG no.', 4, '(', 'S ', ')'
  write(*,'(a)') '    Eigen Value ---->    Eigen vector(Orth. syst.)'
  write(*,'(3x,f10.4,3x,a,3(1x,f10.5))') 1.1, '----', 1.0, 0.0, 0.0
  write(*,'(3x,f10.4,3x,a,3(1x,f10.5))') 2.2, '----', 0.0, 1.0, 0.0
  write(*,'(3x,f10.4,3x,a,3(1x,f10.5))') 3.3, '----', 0.0, 0.0, 1.0
  write(*,'(a,i2,a,a2,a)') ' => Diagonalization of L-tensor(degrees**2) of RBG no.', 4, '(', 'S ', ')'
  write(*,'(a)') '    Eigen Value ---->    Eigen vector(Orth. syst.)'
  write(*,'(a)') 'L1'
  write(*,'(a)') 'L2'
  write(*,'(a)') 'L3'
  write(*,'(a)') ' '
  if (alpha < 0.0) stop 1
end program gen_rigid_body_listing
