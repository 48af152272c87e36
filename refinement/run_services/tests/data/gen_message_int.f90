! Reference lines of Write_Message_Int, as gfortran composes them: the prefix,
! the trimmed message and the number fields in one 132-character line, written
! without trailing blanks. One line per case, in the order of the cases of
! test_run_messages.cpp (MessageIntMatchesGfortran).
program gen_message_int
  implicit none
  integer, parameter :: n = 10
  character(len=60) :: texts(n)
  integer :: numbers(n), kinds(n), k
  real :: values(n)
  texts(1) = ' Termination forced by user at cycle'; numbers(1) = 12; values(1) = 0.0; kinds(1) = 1
  texts(2) = 'Calculation for pattern:'; numbers(2) = 3; values(2) = 0.0; kinds(2) = 1
  texts(3) = ' Cycle:'; numbers(3) = 12; values(3) = 0.5; kinds(3) = 3
  texts(4) = ' Value:'; numbers(4) = 0; values(4) = 1234567.0; kinds(4) = 2
  texts(5) = '=> Marked'; numbers(5) = -7; values(5) = 0.0; kinds(5) = 1
  texts(6) = ' => Marked'; numbers(6) = 0; values(6) = -0.0123; kinds(6) = 2
  texts(7) = ' Small:'; numbers(7) = 123456789; values(7) = 0.099999; kinds(7) = 3
  texts(8) = ' Big:'; numbers(8) = 0; values(8) = 999999.4; kinds(8) = 2
  texts(9) = ' Text alone'; numbers(9) = 5; values(9) = 5.0; kinds(9) = 0
  texts(10) = ' Wide:'; numbers(10) = -123456789; values(10) = -1.0e-20; kinds(10) = 3
  open(10, file='message_int_cases.txt', status='replace', action='write')
  do k = 1, n
    write(10, '(a)') trim(compose(texts(k), numbers(k), values(k), kinds(k)))
  end do
  close(10)
contains
  function compose(text, number, value, kind) result(line)
    character(len=*), intent(in) :: text
    integer, intent(in) :: number, kind
    real, intent(in) :: value
    character(len=132) :: line
    character(len=3) :: prefix
    prefix = ' =>'
    if (text(1:1) == '=' .or. text(2:2) == '=') prefix = '   '
    select case (kind)
    case (1)
      write(line, '(a,a,i8)') prefix, trim(text), number
    case (2)
      write(line, '(a,a,g14.6)') prefix, trim(text), value
    case (3)
      write(line, '(a,a,i8,a,g14.6)') prefix, trim(text), number, 'and ', value
    case default
      write(line, '(a,a)') prefix, trim(text)
    end select
  end function compose
end program gen_message_int
