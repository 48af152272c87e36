! Writes the reference unformatted files of test_units.cpp with gfortran's
! own run time: the record framing and byte layout that the suite's binary
! files must share with it. Regenerate by hand, from this folder:
!   gfortran -o /tmp/unformatted_records unformatted_records.f90 && /tmp/unformatted_records
! Writes unformatted_sequential.bin and unformatted_stream.bin.
program unformatted_records
  implicit none
  integer :: i, v(10)
  v = [(i * i, i = 1, 10)]

  open(10, file='unformatted_sequential.bin', form='unformatted', &
       access='sequential', status='replace', action='write')
  write(10) 42, 1.5, -2.25d0          ! 16 bytes: int32, real32, real64
  write(10)                            ! an empty record
  write(10) v                          ! 40 bytes
  write(10) 'abc', -7                  ! 7 bytes: characters, then int32
  close(10)

  open(11, file='unformatted_stream.bin', form='unformatted', &
       access='stream', status='replace', action='write')
  write(11) -2, 3.14159, 1.0d300
  write(11) 'xyz', .true., .false.     ! logicals: 4 bytes, gfortran writes 1 and 0
  close(11)
end program unformatted_records
