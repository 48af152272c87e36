! Writes, with gfortran's formatted output, the listing blocks of the three
! molecule records of test_phase_molecule.cpp (a Z-matrix, a Cartesian record
! with TLS tensors and a ZE atom, an empty fractional record), for
! check_molecule_listing.py to find line by line in the test source.
program gen_molecule_listing
  implicit none
  real :: c(3,3), e(3,3), s(3,3), t(6), l(6), sm(3)
  integer :: n(3,3), i
  character(len=6) :: lab(3)
  character(len=4) :: spc(3)
  real :: b(3), o(3)
  ! Record 1: Z-matrix.
  write(*,'(//A,A)') ' =>  MOLECULE of name :  ', 'RGB_C'
  write(*,'(A)') '            Type of Molecular description: Z-MATRIX'
  write(*,'(A,I3)') '                          Number of atoms: ', 3
  write(*,'(A,3F11.5)') '         Fractional coordinates of centre: ', 0.1, 0.2, 0.3
  write(*,'(A,3F11.5,A,3F9.5,A)') '   Orientation POLAR angles (PHI,THE,CHI): ', 10.0, 20.0, 30.0, &
       ' (radians:', real(10.0*0.017453292519943295d0), real(20.0*0.017453292519943295d0), &
       real(30.0*0.017453292519943295d0), ')'
  write(*,'(T29,A)') 'Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ '
  lab = (/'C1    ', 'C2    ', 'C3    '/)
  c = reshape((/0.0, 0.0, 0.0, 1.5, 0.0, 0.0, 1.4, 110.0, 0.0/), (/3, 3/))
  n = reshape((/0, 0, 0, 1, 0, 0, 2, 1, 0/), (/3, 3/))
  do i = 1, 3
    write(*,'(T29,A,2X,A,3F12.5,3I4,2F12.5)') lab(i), 'C   ', c(:,i), n(:,i), 0.5, 1.0
  end do
  e = 0.0
  e(1,1) = 1.0; e(2,2) = 1.0; e(3,3) = 1.0
  write(*,'(/A)') '  => Euler Matrix of molecule ( RGB_C ):'
  do i = 1, 3
    write(*,'(T29,3F10.5)') e(i,:)
  end do
  ! Record 2: Cartesian, lower-case kind, TLS, an atom of species ZE.
  write(*,'(//A,A)') ' =>  MOLECULE of name :  ', 'water'
  write(*,'(A)') '            Type of Molecular description: CARTESIAN COORDINATES'
  write(*,'(A,I3)') '                          Number of atoms: ', 3
  write(*,'(A,3F11.5)') '         Fractional coordinates of centre: ', 0.5, 0.25, -0.125
  write(*,'(A,3F11.5,A,3F9.5,A)') '   Orientation POLAR angles (PHI,THE,CHI): ', -45.0, 90.0, 180.0, &
       ' (radians:', real(-45.0*0.017453292519943295d0), real(90.0*0.017453292519943295d0), &
       real(180.0*0.017453292519943295d0), ')'
  t = (/0.01, 0.02, 0.03, 0.001, -0.002, 0.003/)
  l = (/1.5, 2.5, 3.5, -0.5, 0.25, 0.125/)
  s = reshape((/0.1, 0.4, 0.7, 0.2, 0.5, 0.8, 0.3, 0.6, -0.6/), (/3, 3/))
  write(*,'(A,6F11.5)') '       T-tensor (T11,T22,T33,T12,T13,T23): ', t
  write(*,'(A,6F11.5)') '       L-tensor (L11,L22,L33,L12,L13,L23): ', l
  write(*,'(A,3F11.5)') '       S-tensor             (S11,S12,S13): ', s(1,1), s(1,2), s(1,3)
  write(*,'(A,3F11.5)') '     + Refinement codes     (S21,S22,S23): ', s(2,1), s(2,2), s(2,3)
  write(*,'(A,3F11.5)') '                            (S31,S32,S33): ', s(3,1), s(3,2), s(3,3)
  write(*,'(T29,A)') 'Atom    Type        XC          YC          ZC    N1  N2  N3      Biso        Occ '
  lab = (/'O     ', 'H1    ', 'X     '/)
  spc = (/'O   ', 'H   ', 'ZE  '/)
  c = reshape((/0.0, 0.0, 0.0, 0.9572, 0.0, 0.0, -0.23999, 0.92663, 0.0/), (/3, 3/))
  n = reshape((/0, 0, 0, 1, 0, 0, 1, 2, 0/), (/3, 3/))
  b = (/1.0, 2.0, 0.0/)
  o = (/1.0, 1.0, 0.5/)
  sm = 0.0
  do i = 1, 3
    write(*,'(T29,A,2X,A,3F12.5,3I4,2F12.5)') lab(i), spc(i), c(:,i), n(:,i), b(i), o(i)
    if (spc(i) /= 'ZE') sm = sm + c(:,i)
  end do
  write(*,'(//A,3F10.5)') '  => Geometrical centre of molecule ( water ):', sm / 3.0
  e = reshape((/0.0, 1.0, 0.0, -1.0, 0.0, 0.0, 0.0, 0.0, 1.0/), (/3, 3/))
  write(*,'(/A)') '  => Euler Matrix of molecule ( water ):'
  do i = 1, 3
    write(*,'(T29,3F10.5)') e(i,:)
  end do
  ! Record 3: fractional, no atoms.
  write(*,'(//A,A)') ' =>  MOLECULE of name :  ', ''
  write(*,'(A)') '            Type of Molecular description: FRACTIONAL COORDINATES'
  write(*,'(A,I3)') '                          Number of atoms: ', 0
  write(*,'(A,3F11.5)') '         Fractional coordinates of centre: ', 0.0, 0.0, 0.0
  write(*,'(A,3F11.5,A,3F9.5,A)') '   Orientation POLAR angles (PHI,THE,CHI): ', 0.0, 0.0, 0.0, &
       ' (radians:', 0.0, 0.0, 0.0, ')'
  write(*,'(T29,A)') 'Atom    Type        X           Y           Z     N1  N2  N3      Biso        Occ '
  write(*,'(/A)') '  => Euler Matrix of molecule (  ):'
  do i = 1, 3
    write(*,'(T29,3F10.5)') 0.0, 0.0, 0.0
  end do
end program gen_molecule_listing
