! Writes edit_cases.txt: what gfortran 12 writes and reads under edit formats
! and list-directed transfers, for the run-time layer's tests to match byte
! for byte. Built and run by gen_edit_cases.sh; regenerated only by hand.
!
! Layout: blocks that each begin with a line starting with '@'.
!   @W <items> |<format>        then the records written, verbatim
!   @X <items> |<format>        gfortran refuses the format at the write
!   @O <items>                  then the record of a list-directed write
!   @R <n> <kinds> |<format>    then n input records, then "@= <status> <items>"
!   @L <n> <kinds>              the same for a list-directed read
!   @END
! Items: I:<decimal> R4:<hex bits> R8:<hex bits> L:T|F A:<hex bytes>
!        C4:<hex re><hex im>. Kinds: I R4 R8 L A5 A6 A10 C4.
! Status: OK, EOF or ERR. Trailing blanks of every record are significant.
module cases
  use, intrinsic :: ieee_arithmetic
  implicit none
  integer, parameter :: u = 20, sc = 21, inp = 22
  character(len=*), parameter :: sep = '~'   ! parts input records in one text
  character(len=*), parameter :: no_records = '<none>'  ! an input file without records
contains

  function t4(x) result(t)
    real, intent(in) :: x
    character(len=12) :: t   ! a blank after each item parts the items of a case
    write(t, '(a,z8.8)') 'R4:', transfer(x, 0)
  end function

  function tc(c) result(t)
    complex, intent(in) :: c
    character(len=20) :: t
    write(t, '(a,2z8.8)') 'C4:', transfer(real(c), 0), transfer(aimag(c), 0)
  end function

  function t8(x) result(t)
    double precision, intent(in) :: x
    character(len=20) :: t
    write(t, '(a,z16.16)') 'R8:', transfer(x, 0_8)
  end function

  function ti(i) result(t)
    integer, intent(in) :: i
    character(len=14) :: t
    write(t, '(a,i0)') 'I:', i
  end function

  function tl(l) result(t)
    logical, intent(in) :: l
    character(len=4) :: t
    t = 'L:F'
    if (l) t = 'L:T'
  end function

  function ta(s) result(t)
    character(len=*), intent(in) :: s
    character(len=3 + 2 * len(s)) :: t
    integer :: k
    t = 'A:'
    do k = 1, len(s)
      write(t(2 * k + 1:2 * k + 2), '(z2.2)') ichar(s(k:k))
    end do
  end function

  subroutine check_format(fmt)
    character(len=*), intent(in) :: fmt
    if (index(fmt, '|') > 0 .or. index(fmt, sep) > 0) error stop 'format holds a separator'
  end subroutine

  ! Header of a write case; the caller then writes to unit sc and calls copy_out.
  subroutine hdr(items, fmt)
    character(len=*), intent(in) :: items, fmt
    call check_format(fmt)
    write(u, '(a)') '@W ' // trim(items) // ' |' // fmt
    open(sc, status='scratch', form='formatted')
  end subroutine

  ! Copies the records written on sc to the table exactly, trailing blanks kept.
  subroutine copy_out()
    character(len=4096) :: line
    integer :: n, ios
    rewind(sc)
    do
      read(sc, '(a)', advance='no', size=n, iostat=ios) line
      if (is_iostat_end(ios)) exit
      if (ios == 0) error stop 'record too long'
      if (.not. is_iostat_eor(ios)) error stop 'read back failed'
      if (n > 0) then
        if (line(1:1) == '@') error stop 'record starts with @'
      end if
      write(u, '(a)') line(1:n)
    end do
    close(sc)
  end subroutine

  subroutine w4(fmt, x)
    character(len=*), intent(in) :: fmt
    real, intent(in) :: x
    call hdr(t4(x), fmt)
    write(sc, fmt) x
    call copy_out()
  end subroutine

  subroutine w8(fmt, x)
    character(len=*), intent(in) :: fmt
    double precision, intent(in) :: x
    call hdr(t8(x), fmt)
    write(sc, fmt) x
    call copy_out()
  end subroutine

  subroutine wi(fmt, i)
    character(len=*), intent(in) :: fmt
    integer, intent(in) :: i
    call hdr(ti(i), fmt)
    write(sc, fmt) i
    call copy_out()
  end subroutine

  ! A format that gfortran refuses when the write runs (iostat /= 0).
  subroutine x4(fmt, x)
    character(len=*), intent(in) :: fmt
    real, intent(in) :: x
    character(len=80) :: s
    integer :: ios
    call check_format(fmt)
    write(s, fmt, iostat=ios) x
    if (ios == 0) error stop 'format not refused'
    write(u, '(a)') '@X ' // trim(t4(x)) // ' |' // fmt
  end subroutine

  subroutine xi(fmt, i)
    character(len=*), intent(in) :: fmt
    integer, intent(in) :: i
    character(len=80) :: s
    integer :: ios
    call check_format(fmt)
    write(s, fmt, iostat=ios) i
    if (ios == 0) error stop 'format not refused'
    write(u, '(a)') '@X ' // trim(ti(i)) // ' |' // fmt
  end subroutine

  subroutine xa(fmt, t)
    character(len=*), intent(in) :: fmt, t
    character(len=80) :: s
    integer :: ios
    call check_format(fmt)
    write(s, fmt, iostat=ios) t
    if (ios == 0) error stop 'format not refused'
    write(u, '(a)') '@X ' // trim(ta(t)) // ' |' // fmt
  end subroutine

  subroutine wl(fmt, l)
    character(len=*), intent(in) :: fmt
    logical, intent(in) :: l
    call hdr(tl(l), fmt)
    write(sc, fmt) l
    call copy_out()
  end subroutine

  subroutine wa(fmt, s)
    character(len=*), intent(in) :: fmt, s
    call hdr(ta(s), fmt)
    write(sc, fmt) s
    call copy_out()
  end subroutine

  ! ---- list-directed output ----
  subroutine ohdr(items)
    character(len=*), intent(in) :: items
    write(u, '(a)') '@O ' // trim(items)
    open(sc, status='scratch', form='formatted')
  end subroutine

  subroutine o4(x)
    real, intent(in) :: x
    call ohdr(t4(x))
    write(sc, *) x
    call copy_out()
  end subroutine

  subroutine o8(x)
    double precision, intent(in) :: x
    call ohdr(t8(x))
    write(sc, *) x
    call copy_out()
  end subroutine

  ! ---- input ----
  ! Writes the parts of `recs` (split at '~') as the records of unit inp.
  subroutine put_input(recs, n)
    character(len=*), intent(in) :: recs
    integer, intent(out) :: n
    integer :: a, b
    open(inp, status='scratch', form='formatted')
    n = 0
    if (recs /= no_records) then
      a = 1
      do
        b = index(recs(a:), sep)
        n = n + 1
        if (b == 0) then
          write(inp, '(a)') recs(a:)
          exit
        end if
        write(inp, '(a)') recs(a:a + b - 2)
        a = a + b
      end do
    end if
    rewind(inp)
  end subroutine

  subroutine rhdr(tag, kinds, fmt, recs)
    character(len=*), intent(in) :: tag, kinds, fmt, recs
    integer :: n, a, b
    call check_format(fmt)
    call put_input(recs, n)
    if (tag == '@R') then
      write(u, '(a,1x,i0,1x,a,a,a)') tag, n, kinds, ' |', fmt
    else
      write(u, '(a,1x,i0,1x,a)') tag, n, kinds
    end if
    if (n > 0) then
      a = 1
      do
        b = index(recs(a:), sep)
        if (b == 0) then
          if (len(recs(a:)) > 0) then
            if (recs(a:a) == '@') error stop 'input starts with @'
          end if
          write(u, '(a)') recs(a:)
          exit
        end if
        write(u, '(a)') recs(a:a + b - 2)
        a = a + b
      end do
    end if
  end subroutine

  function status_word(ios) result(t)
    integer, intent(in) :: ios
    character(len=3) :: t
    t = 'OK'
    if (ios < 0) t = 'EOF'
    if (ios > 0) t = 'ERR'
  end function

  ! Formatted (fmt non-blank) or list-directed (fmt blank) read of one
  ! variable list, named by `kinds`.
  subroutine rd(kinds, fmt, recs)
    character(len=*), intent(in) :: kinds, fmt, recs
    integer :: i1, i2, i3, i4, ios
    real :: r1, r2, r3, r4
    double precision :: d1
    logical :: l1, l2, l3, l4
    character(len=5) :: a5
    character(len=6) :: a6a, a6b, a6c, a6d
    character(len=10) :: a10a, a10b
    complex :: c1, c2
    character(len=200) :: res
    i1 = -9; i2 = -9; i3 = -9; i4 = -9
    r1 = -9; r2 = -9; r3 = -9; r4 = -9; d1 = -9
    l1 = .false.; l2 = .false.; l3 = .false.; l4 = .false.
    a5 = '#####'; a6a = '######'; a6b = a6a; a6c = a6a; a6d = a6a
    a10a = '##########'; a10b = a10a
    c1 = (-9.0, -9.0); c2 = c1
    if (len_trim(fmt) > 0) then
      call rhdr('@R', kinds, fmt, recs)
    else
      call rhdr('@L', kinds, fmt, recs)
    end if
    select case (kinds)
    case ('I')
      if (len_trim(fmt) > 0) then
        read(inp, fmt, iostat=ios) i1
      else
        read(inp, *, iostat=ios) i1
      end if
      res = ti(i1)
    case ('R4')
      read(inp, fmt, iostat=ios) r1
      res = t4(r1)
    case ('R8')
      read(inp, fmt, iostat=ios) d1
      res = t8(d1)
    case ('L')
      read(inp, fmt, iostat=ios) l1
      res = tl(l1)
    case ('A5')
      read(inp, fmt, iostat=ios) a5
      res = ta(a5)
    case ('C4')
      read(inp, fmt, iostat=ios) c1
      res = tc(c1)
    case ('C4C4')
      read(inp, *, iostat=ios) c1, c2
      res = tc(c1) // tc(c2)
    case ('IIII')
      if (len_trim(fmt) > 0) then
        read(inp, fmt, iostat=ios) i1, i2, i3, i4
      else
        read(inp, *, iostat=ios) i1, i2, i3, i4
      end if
      res = ti(i1) // ' ' // ti(i2) // ' ' // ti(i3) // ' ' // ti(i4)
    case ('R4R4R4R4')
      if (len_trim(fmt) > 0) then
        read(inp, fmt, iostat=ios) r1, r2, r3, r4
      else
        read(inp, *, iostat=ios) r1, r2, r3, r4
      end if
      res = t4(r1) // ' ' // t4(r2) // ' ' // t4(r3) // ' ' // t4(r4)
    case ('LLLL')
      read(inp, *, iostat=ios) l1, l2, l3, l4
      res = tl(l1) // ' ' // tl(l2) // ' ' // tl(l3) // ' ' // tl(l4)
    case ('A6A6A6A6')
      read(inp, *, iostat=ios) a6a, a6b, a6c, a6d
      res = ta(a6a) // ' ' // ta(a6b) // ' ' // ta(a6c) // ' ' // ta(a6d)
    case ('IA6R4L')
      read(inp, *, iostat=ios) i1, a6a, r1, l1
      res = ti(i1) // ' ' // ta(a6a) // ' ' // t4(r1) // ' ' // tl(l1)
    case ('IR4A10')
      read(inp, fmt, iostat=ios) i1, r1, a10a
      res = ti(i1) // ' ' // t4(r1) // ' ' // ta(a10a)
    case ('IIR4')
      read(inp, fmt, iostat=ios) i1, i2, r1
      res = ti(i1) // ' ' // ti(i2) // ' ' // t4(r1)
    case ('III')
      read(inp, fmt, iostat=ios) i1, i2, i3
      res = ti(i1) // ' ' // ti(i2) // ' ' // ti(i3)
    case ('A10A10')
      read(inp, fmt, iostat=ios) a10a, a10b
      res = ta(a10a) // ' ' // ta(a10b)
    case ('IA10')
      read(inp, fmt, iostat=ios) i1, a10a
      res = ti(i1) // ' ' // ta(a10a)
    case ('R4R4')
      read(inp, fmt, iostat=ios) r1, r2
      res = t4(r1) // ' ' // t4(r2)
    case default
      error stop 'unknown kinds'
    end select
    write(u, '(a,a,1x,a)') '@= ', trim(status_word(ios)), trim(res)
    close(inp)
  end subroutine

end module cases

program gen_edit_cases
  use cases
  implicit none
  integer, parameter :: nf = 14, ne = 14, ng = 10, nv = 20
  character(len=16) :: ffmt(nf), efmt(ne), gfmt(ng), ifmt(16)
  real :: v4(nv), x, pinf, ninf, qnan
  double precision :: v8(13), dinf, dnan
  character(len=16) :: f8(11), sfmt(14)
  integer :: iv(17), k, j
  real :: gsw(9), fit(7), ties(8), lst(14)
  integer :: ilst(4)
  character(len=40) :: vf   ! a format known only at run time, as a file gives it

  open(u, file='edit_cases.txt', status='replace', form='formatted')

  ! ---- integers: every width from overflow to fit, Iw.m, I0, SP ----
  ifmt = [character(len=16) :: '(I1)', '(I2)', '(I3)', '(I4)', '(I5)', '(I11)', '(I4.2)', &
          '(I6.4)', '(I4.0)', '(I0)', '(I0.3)', '(SP,I4)', '(SP,I0)', '(SP,I4.0)', '(I12.11)', &
          '(G6.2)']
  iv = [0, 1, -1, 9, 10, -9, -10, 99, 100, 999, -999, 1000, 9999, -99999, 12345, &
        2147483647, -2147483647 - 1]
  do k = 1, size(ifmt)
    do j = 1, size(iv)
      call wi(trim(ifmt(k)), iv(j))
    end do
  end do

  ! ---- single-precision reals under F, E and G ----
  v4 = [0.0, -0.0, 3.14159, -2.5, 0.125, 2.5, 0.5, -0.5, -0.001, -0.005, 0.999, 9.995, &
        99.99, -1234.5678, 12345678.0, 1.5e-7, 1.0e10, 0.1, 1.0 / 3.0, 3.0e38]
  v4(2) = -v4(1)
  ffmt = [character(len=16) :: '(F1.0)', '(F2.0)', '(F3.0)', '(F4.1)', '(F5.2)', '(F6.3)', &
          '(F8.4)', '(F10.7)', '(F0.3)', '(F0.0)', '(F4.3)', '(F5.3)', '(F25.20)', '(SP,F9.3)']
  efmt = [character(len=16) :: '(E8.2)', '(E10.3)', '(E12.4E3)', '(E9.2)', '(E7.2)', &
          '(E6.2)', '(ES10.3)', '(EN12.3)', '(D10.3)', '(1P,E12.4)', '(-1P,E12.4)', &
          '(2P,E12.4)', '(E11.3E1)', '(ES12.3E4)']
  gfmt = [character(len=16) :: '(G10.3)', '(G12.4)', '(G12.4E3)', '(G8.1)', '(G5.2)', &
          '(G6.2)', '(G7.2)', '(G9.2)', '(1P,G12.4)', '(G15.8)']
  do j = 1, nv
    do k = 1, nf
      call w4(trim(ffmt(k)), v4(j))
    end do
    do k = 1, ne
      call w4(trim(efmt(k)), v4(j))
    end do
    do k = 1, ng
      call w4(trim(gfmt(k)), v4(j))
    end do
  end do

  ! the widest value that fits F5.2 and E8.2, and the first that does not
  fit = [99.99, 99.994, 99.995, 100.0, -9.99, -9.995, -10.0]
  do j = 1, size(fit)
    call w4('(F5.2)', fit(j))
  end do
  call w4('(F4.0)', 999.4)
  call w4('(F4.0)', 999.5)
  call w4('(F3.0)', -9.4)
  call w4('(F3.0)', -9.5)
  call w4('(F3.0)', -0.4)
  call w4('(F2.0)', -0.4)
  call w4('(F2.1)', -0.04)
  call w4('(F3.1)', -0.04)
  call w4('(E8.2)', -0.99e10)
  call w4('(E8.2)', -0.996e10)
  call w4('(E7.2)', -0.99e10)
  ! last-digit rounding, ties to even on the exact value
  ties = [0.125, 0.375, 0.625, 0.875, 1.5, 2.5, 1.25, 1.35]
  do j = 1, size(ties)
    x = ties(j)
    call w4('(F4.2)', x)
    call w4('(F2.0)', x)
    call w4('(E9.2)', x)
    call w4('(ES9.1)', x)
  end do

  ! G switching between F and E around each power of ten
  gsw = [0.0999, 0.09996, 0.1, 0.99995, 9.9995, 99.995, 999.5, 999.4, 1000.0]
  do j = 1, size(gsw)
    call w4('(G10.3)', gsw(j))
    call w4('(G12.4)', gsw(j))
    call w4('(G11.3E3)', gsw(j))
  end do
  ! bounds of the ranges meet the value itself: single and double differ
  call w4('(G10.3)', transfer(int(z'411FEB84'), 1.0))
  call w4('(G10.3)', transfer(int(z'411FEB85'), 1.0))
  call w4('(G16.6)', transfer(int(z'42C7FFF9'), 1.0))
  call w4('(G16.6)', transfer(int(z'42C7FFFA'), 1.0))
  call w8('(G10.3)', 9.995d0)
  call w8('(G24.8)', -9999999.95d0)
  call w4('(G4.2)', 1.0)
  call w4('(G5.1)', 1.0)
  call w4('(G3.1)', 0.0)
  call w4('(G6.1)', 0.0)
  ! Gw.dE0 pads as Gw.d; the bounds as gfortran rounds them in single
  ! precision; Gw.0 is E editing under a positive scale factor
  call w4('(G12.3E0)', 1.5)
  call w4('(G12.3E0)', 1.5e10)
  call w4('(G13.7E3)', 9999999.0)
  call w4('(G13.7E3)', 9999999.5)
  call w4('(G13.6)', transfer(int(z'3DCCCCC6'), 1.0))
  call w4('(G13.6)', transfer(int(z'3DCCCCC5'), 1.0))
  call w8('(G13.6)', 0.09999995d0)
  call w8('(G13.6)', 0.0999999499d0)
  call w4('(1P,G9.0E4)', 1.0e12)
  call w4('(1P,G9.0)', 1.0)
  call w4('(1P,G9.0)', 0.0)
  call w4('(1P,G9.0)', -0.04)
  call w8('(1P,G12.0E3)', 6.5d-300)
  ! formats gfortran refuses: a scale factor before anything but a real
  ! descriptor or a separator, Iw.m with m > w, Ew.0 and Gw.0 without 0 < k < 2
  call xi('(I1.2)', 5)
  call xi('(I3.4)', 5)
  call xi('(2PI4)', 5)
  call x4('(1P(E10.3))', 1.5)
  call x4('(1PX,E10.3)', 1.5)
  call x4("(1P'a',E10.3)", 1.5)
  call xa('(1PA)', 'x')
  call x4('(G9.0E4)', 1.0e12)
  call x4('(2P,G10.0)', 1.5)
  ! a scale factor at the end of the format, or before ",)", changes only
  ! the items after it (reversion keeps it); a doubled comma is refused
  call w4('(F8.3,3P)', 1.5)
  call w4('(F8.3,3P,)', 1.5)
  call w4('(G13.4,-1P)', 1.5)
  call w4('(E12.4,2P/)', 1.5)
  vf = '(F8.3,3P)'
  call hdr(t4(1.5) // t4(2.5), trim(vf))
  write(sc, vf) 1.5, 2.5
  call copy_out()
  vf = '(F16.3,EN9.0,L6,3P)'
  call hdr(t4(1.5) // t4(12345.0) // tl(.true.), trim(vf))
  write(sc, vf) 1.5, 12345.0, .true.
  call copy_out()
  vf = '(I4,2P,)'
  call hdr(ti(5), trim(vf))
  write(sc, vf) 5
  call copy_out()
  call rd('R4', '(F8.0,2P)', '     1.5')
  call rd('R4', '(F8.0,2P,)', '     1.5')
  call rd('R4R4', '(F8.0,2P)', '     1.5~     1.5')
  call x4('(F8.3,1P,,)', 1.5)

  ! EN and ES around the carries
  call w4('(EN12.3)', 999.96)
  call w4('(EN12.3)', 0.0009999)
  call w4('(EN12.3)', -12345.0)
  call w4('(ES12.3)', 9.9996)
  call w4('(EN9.0)', 12345.0)
  call w4('(ES9.0)', 12345.0)
  call w4('(1P,E12.0)', 12345.0)
  call w4('(3P,E12.4)', -1234.5678)
  call w4('(5P,E12.4)', -1234.5678)
  call w4('(-3P,E12.4)', -1234.5678)
  call w4('(1P,E12.4)', 0.0)
  call w4('(2P,E12.4)', 0.0)
  call w4('(-1P,E12.4)', 0.0)
  call w4('(2P,F8.3)', 1.5)
  call w4('(-2P,F8.3)', 1234.5)
  call w4('(-2P,F8.0)', 1234.5)
  call w4('(E12.4E1)', 1.0e-5)
  call w4('(E12.4E1)', 1.0e-15)
  call w4('(E12.4E0)', 1.0e-15)
  call w4('(E12.4E0)', 0.5)

  ! infinities and NaN at every small width
  pinf = ieee_value(pinf, ieee_positive_inf)
  ninf = ieee_value(ninf, ieee_negative_inf)
  qnan = ieee_value(qnan, ieee_quiet_nan)
  sfmt = [character(len=16) :: '(F1.3)', '(F2.3)', '(F3.3)', '(F4.3)', '(F8.3)', '(F9.3)', &
          '(F10.3)', '(F0.3)', '(SP,F3.1)', '(SP,F4.1)', '(SP,F8.1)', '(SP,F9.1)', &
          '(E10.3)', '(G10.3)']
  do k = 1, size(sfmt)
    call w4(trim(sfmt(k)), pinf)
    call w4(trim(sfmt(k)), ninf)
    call w4(trim(sfmt(k)), qnan)
  end do

  ! ---- double precision: exact expansions and three-digit exponents ----
  v8 = [0.0d0, 0.0d0, 3.14159265358979d0, 0.1d0, -2.5d0, 1.0d-100, 1.0d100, 1.0d300, &
        1.0d-300, 0.0d0, huge(1.0d0), 2.0d0 / 3.0d0, 123456789.123456789d0]
  v8(2) = -v8(1)
  v8(10) = tiny(1.0d0) * epsilon(1.0d0)   ! the smallest denormal 2^-1074
  f8 = [character(len=16) :: '(F25.17)', '(F40.30)', '(E30.20)', '(E12.3)', '(ES25.16E3)', &
        '(E10.3E3)', '(D25.16)', '(G25.17)', '(EN15.4)', '(F0.5)', '(E12.4E1)']
  do j = 1, size(v8)
    do k = 1, size(f8)
      call w8(trim(f8(k)), v8(j))
    end do
  end do
  call w8('(F0.0)', 1.0d300)
  call w8('(F60.55)', 2.0d0**(-60))
  call w8('(E9.2)', 9.95d99)
  call w8('(E9.2)', 9.96d99)
  call w8('(E9.2)', 9.95d-100)
  call w8('(E10.2E3)', 9.96d99)
  call w4('(F45.40)', 1.0 / 3.0)
  call w4('(E40.32)', 0.1)
  dinf = ieee_value(dinf, ieee_positive_inf)
  dnan = ieee_value(dnan, ieee_quiet_nan)
  call w8('(F12.3)', -dinf)
  call w8('(F12.3)', dnan)

  ! ---- logicals and texts ----
  call wi('(I0.0)', 0)
  call wi('(SP,I0.0)', 0)
  call wi('(I0.0)', -7)
  call wl('(L1)', .true.)
  call wl('(L2)', .false.)
  call wl('(L5)', .true.)
  call wl('(G3.1)', .false.)
  call wa('(A)', 'abc')
  call wa('(A1)', 'abc')
  call wa('(A3)', 'abc')
  call wa('(A6)', 'abc')
  call wa('(G5.1)', 'abc')
  call wa('(A)', '')
  call wa('(A2)', '')
  call wa('(A3)', 'abcdef')

  ! ---- several items: groups, reversion, '/', ':', positions, texts ----
  call hdr(ti(1) // ti(2) // ti(3) // ti(4) // ti(5), '(2(i2,1x),/,i3)')
  write(sc, '(2(i2,1x),/,i3)') 1, 2, 3, 4, 5
  call copy_out()
  call hdr(ti(1) // ti(2) // ti(3) // ti(4) // ti(5) // ti(6), '(i2,(i3,i4))')
  write(sc, '(i2,(i3,i4))') 1, 2, 3, 4, 5, 6
  call copy_out()
  call hdr(ti(1) // ti(2) // ti(3) // ti(4) // ti(5) // ti(6) // ti(7) // ti(8) // ti(9) // &
           ti(10), '(i2,2(i3,i4))')
  write(sc, '(i2,2(i3,i4))') 1, 2, 3, 4, 5, 6, 7, 8, 9, 10
  call copy_out()
  call hdr(ti(1) // ti(2) // ti(3) // ti(4) // ti(5), '(i1,2(1x,i1),2(" <",i1,">"))')
  write(sc, '(i1,2(1x,i1),2(" <",i1,">"))') 1, 2, 3, 4, 5
  call copy_out()
  call hdr(ti(1) // ti(2) // ti(3), '(3(i2,:,","))')
  write(sc, '(3(i2,:,","))') 1, 2, 3
  call copy_out()
  call hdr(ti(1) // ti(2), '(3(i2,","))')
  write(sc, '(3(i2,","))') 1, 2
  call copy_out()
  call hdr(ti(1) // ti(2) // ti(3), '(i2,2(/),i2,2/i2)')
  write(sc, '(i2,2(/),i2,2/i2)') 1, 2, 3
  call copy_out()
  call hdr(ti(7), '(i4,/)')
  write(sc, '(i4,/)') 7
  call copy_out()
  call hdr('', '(/)')
  write(sc, '(/)')
  call copy_out()
  call hdr('', '("no items",i4," after")')
  write(sc, '("no items",i4," after")')
  call copy_out()
  call hdr(ti(123) // ta('x'), '(i4,tl2,a)')
  write(sc, '(i4,tl2,a)') 123, 'x'
  call copy_out()
  call hdr(ta('ab') // ta('cd'), '(a,t10,a,t3,a)')
  write(sc, '(a,t10,a,t3,a)') 'ab', 'cd'
  call copy_out()
  call hdr(ta('ab') // ta('cd') // ta('cd'), '(a,t10,a,t3,a)')
  write(sc, '(a,t10,a,t3,a)') 'ab', 'cd', 'cd'
  call copy_out()
  call hdr(ta('a'), '(a,5x)')
  write(sc, '(a,5x)') 'a'
  call copy_out()
  call hdr(ta('a'), '(a,5x,"!")')
  write(sc, '(a,5x,"!")') 'a'
  call copy_out()
  call hdr(ta('a') // ta('b'), '(a,tr3,a,tl9,"<")')
  write(sc, '(a,tr3,a,tl9,"<")') 'a', 'b'
  call copy_out()
  call hdr(ta('a'), '(t5,a,t2,"xy")')
  write(sc, '(t5,a,t2,"xy")') 'a'
  call copy_out()
  call hdr(ti(5), '(''it''''s'',i2,"say ""hi""")')
  write(sc, '(''it''''s'',i2,"say ""hi""")') 5
  call copy_out()
  call hdr(ti(5), '( 1 X , I 3 , 2 x , " a " )')
  write(sc, '( 1 X , I 3 , 2 x , " a " )') 5
  call copy_out()
  call hdr(t4(1.5) // t4(-2.25) // t4(3.0), '(sp,f5.1,ss,f6.2,s,f5.1)')
  write(sc, '(sp,f5.1,ss,f6.2,s,f5.1)') 1.5, -2.25, 3.0
  call copy_out()
  call hdr(t4(1.5) // t4(2.5) // t4(3.5), '(2p,f6.1,0p,f5.1,-1p,f6.2)')
  write(sc, '(2p,f6.1,0p,f5.1,-1p,f6.2)') 1.5, 2.5, 3.5
  call copy_out()
  call hdr(t4(1.5) // t4(2.5) // t4(3.5) // t4(4.5), '(1pe10.2,2(f6.1))')
  write(sc, '(1pe10.2,2(f6.1))') 1.5, 2.5, 3.5, 4.5
  call copy_out()
  call hdr('C4:3FC00000C0100000', '(2f6.2)')
  write(sc, '(2f6.2)') (1.5, -2.25)
  call copy_out()
  call hdr(ti(1) // tl(.true.) // ta('ab') // t8(2.5d0), '(i2,l2,a3,f5.1)')
  write(sc, '(i2,l2,a3,f5.1)') 1, .true., 'ab', 2.5d0
  call copy_out()
  call hdr(ti(1) // ti(2) // ti(3) // ti(4), '(2(2i2,"!"))')
  write(sc, '(2(2i2,"!"))') 1, 2, 3, 4
  call copy_out()
  call hdr(ti(1) // ti(2) // ti(3) // ti(4) // ti(5), '("[",2(i1,"(",i1,")"),"]")')
  write(sc, '("[",2(i1,"(",i1,")"),"]")') 1, 2, 3, 4, 5
  call copy_out()
  call hdr(ti(1) // ti(2) // ti(3) // ti(4) // ti(5) // ti(6) // ti(7), '(i1,2(i2,(i3)))')
  write(sc, '(i1,2(i2,(i3)))') 1, 2, 3, 4, 5, 6, 7
  call copy_out()

  ! ---- list-directed output ----
  do j = 1, nv
    call o4(v4(j))
  end do
  lst = [0.09999999, 0.099999994, 1.0e8, 999999936.0, 1.0e9, 1.0e-3, 123456.789, -1.5, &
         huge(1.0), tiny(1.0), 1.0e-40, pinf, ninf, qnan]
  do j = 1, size(lst)
    call o4(lst(j))
  end do
  do j = 1, size(v8)
    call o8(v8(j))
  end do
  call o8(1.5d0)
  call o8(1.0d16)
  call o8(1.0d17)
  call o8(9.9999999999999998d16)
  call o8(0.0999999999999999d0)
  call o8(1.0d-5)
  call o8(dnan)
  call o8(-dinf)
  ilst = [0, -1, 2147483647, -2147483647 - 1]
  do j = 1, size(ilst)
    call ohdr(ti(ilst(j)))
    write(sc, *) ilst(j)
    call copy_out()
  end do
  call ohdr(tl(.true.))
  write(sc, *) .true.
  call copy_out()
  call ohdr(ta('abc'))
  write(sc, *) 'abc'
  call copy_out()
  call ohdr(ta(''))
  write(sc, *) ''
  call copy_out()
  call ohdr(ta('a') // ' ' // ta('b') // ' ' // ti(1) // ' ' // ta('c') // ' ' // t4(2.0) // ' ' // &
            t4(3.0))
  write(sc, *) 'a', 'b', 1, 'c', 2.0, 3.0
  call copy_out()
  call ohdr(ta('a') // ' ' // tl(.true.) // ' ' // ta('b') // ' ' // ti(1) // ' ' // tl(.false.) // &
            ' ' // t4(1.5) // ' ' // ta('c'))
  write(sc, *) 'a', .true., 'b', 1, .false., 1.5, 'c'
  call copy_out()
  call ohdr(ti(1) // ' ' // ti(2) // ' ' // t8(-0.5d0) // ' ' // tl(.false.))
  write(sc, *) 1, 2, -0.5d0, .false.
  call copy_out()

  ! ---- formatted input ----
  ! lines as the free-format line reader describes them
  call rd('IR4A10', '(i2,f5.0,tr1,a3)', '12  3.5 abc')
  call rd('III', '(i1,i4,i1)', '1   2')
  call rd('A10A10', '(a3,tr1,a3)', 'abc def')
  call rd('A10A10', '(a7,tr1,a10)', 'abc,def')
  call rd('IA10', '(i2,tr1,a3)', '12 abc')
  call rd('III', '(i2,i2,i1)', '12-3')
  call rd('I', '(i3)', '1e5')
  call rd('R4', '(f1.0)', '5-')
  call rd('R4R4', '(f4.0,f1.0)', '-2.5')
  call rd('IIR4', '(i1,i1,f1.0)', '5 6')
  call rd('IA10', '(i1,tr1,a10)', '7')
  ! integers
  call rd('I', '(i5)', '1 2')
  call rd('I', '(bz,i5)', '1 2')
  call rd('I', '(bz,i5)', '12')
  call rd('I', '(i5)', '  -5')
  call rd('I', '(i5)', '- 5')
  call rd('I', '(i5)', '+5')
  call rd('I', '(i5)', '12a')
  call rd('I', '(i5)', '1.0')
  call rd('I', '(i5)', 'x')
  call rd('I', '(i5)', '')
  call rd('I', '(i5)', no_records)
  call rd('I', '(i5)', '     ')
  call rd('I', '(i5)', '-')
  ! A sign alone in a narrow field: an error, not 0
  call rd('I', '(i3)', '+')
  call rd('I', '(i3)', ' - ')
  call rd('I', '(i3)', '-  ')
  call rd('I', '(i3)', '  -')
  call rd('I', '(i3)', '+  ')
  call rd('I', '(i3)', '-')
  call rd('I', '(i3,i2)', '- 12')
  call rd('I', '(i12)', '2147483647')
  call rd('I', '(i12)', '2147483648')
  call rd('I', '(i12)', '-2147483648')
  call rd('I', '(i12)', '-2147483649')
  call rd('I', '(i3)', '12345')
  call rd('I', '(2x,i3)', '12345')
  call rd('I', '(t4,i2)', '12345')
  call rd('I', '(t5,tl3,i2)', '12345')
  call rd('I', '(g5.0)', '  42')
  ! reals: implied decimals, the point, exponents, blanks, scale
  call rd('R4', '(f5.2)', '  123')
  call rd('R4', '(f5.2)', '1.5')
  call rd('R4', '(f5.0)', '1.5+3')
  call rd('R4', '(f6.0)', '1.5d2')
  call rd('R4', '(f6.0)', '1.5E-2')
  call rd('R4', '(f6.2)', '12e1')
  call rd('R4', '(f6.2)', '12-1')
  call rd('R4', '(f6.0)', '1.5e')
  call rd('R4', '(f6.0)', '1e+')
  call rd('R4', '(f3.0)', '1 5')
  call rd('R4', '(bz,f3.0)', '1 5')
  call rd('R4', '(bz,f5.0)', '1')
  call rd('R4', '(bz,f5.0)', '1    ')
  call rd('R4', '(bz,f5.1)', '1 e 1')
  call rd('R4', '(bz,f6.1)', ' 1.5 ')
  call rd('R4', '(bz,bn,f5.0)', '1 2  ')
  call rd('R4', '(f8.0)', '1.5 e2')
  call rd('R4', '(f8.0)', '1.5e 2')
  call rd('R4', '(f8.0)', ' - 1.5')
  call rd('R4', '(2p,f5.0)', '  1.5')
  call rd('R4', '(2p,f5.0)', '1.5e0')
  call rd('R4', '(-2p,f5.0)', '  1.5')
  call rd('R4', '(f8.0)', '1,5')
  call rd('R4R4', '(f8.0,f8.0)', '1,5')
  call rd('R4', '(f8.0)', '1.2.3')
  call rd('R4', '(f8.0)', 'x')
  call rd('R4', '(f8.0)', '1.5x')
  call rd('R4', '(f8.0)', '-.')
  call rd('R4', '(f8.0)', '.')
  call rd('R4', '(f8.0)', '+')
  call rd('R4', '(f1.0)', '')
  call rd('R4', '(f8.0)', '1.5q2')
  call rd('R4', '(f8.0)', 'inf')
  call rd('R4', '(f9.0)', '-Infinity')
  call rd('R4', '(f8.0)', 'nan')
  call rd('R4', '(f5.0)', ' -NaN')
  call rd('R4', '(f5.0)', ' +NaN')
  call rd('R8', '(f8.0)', '-nan')
  call rd('R4', '(f8.0)', '1e999')
  call rd('R4', '(f8.0)', '-1e999')
  call rd('R4', '(f8.0)', '1e-999')
  call rd('R4', '(e8.2)', '12345')
  call rd('R4', '(e10.3)', ' 1.234E+02')
  call rd('R4', '(d10.3)', '1.5D-3')
  call rd('R4', '(es10.3)', '  1234')
  call rd('R4', '(en10.3)', '1.5e3')
  call rd('R4', '(g10.3)', '12')
  call rd('R4', '(f12.0)', '16777217')
  call rd('R4', '(f12.0)', '16777219')
  call rd('R4', '(f20.0)', '3.4028235e38')
  call rd('R4', '(f20.0)', '3.40282357e38')
  call rd('R4', '(f20.0)', '1.4e-45')
  call rd('R4', '(f20.0)', '0.7e-45')
  call rd('R4', '(f12.0)', '0.1')
  call rd('R8', '(f12.0)', '0.1')
  call rd('R8', '(f30.0)', '3.141592653589793238462643383')
  call rd('R8', '(d25.0)', '1.7976931348623157D308')
  call rd('R8', '(f30.0)', '2.4703282292062328e-324')
  call rd('R8', '(f30.0)', '2.4703282292062327e-324')
  call rd('R8', '(f30.0)', '9007199254740993')
  call rd('R8', '(f5.3)', '12345')
  call rd('C4', '(2f5.1)', '  1.5 -2.5')
  ! records: reversion, '/', short records and the end of the file
  call rd('IIII', '(2i3)', '  1  2~  3  4')
  call rd('IIII', '(i3,/,i3)', '  1  2~  3  4~  5')
  call rd('IIII', '(i3)', '1~2~3~4')
  call rd('IIII', '(i3)', '1~2')
  call rd('IIII', '(4i3)', no_records)
  call rd('IIII', '(4i3)', '  1  2')
  call rd('R4R4R4R4', '(4f4.1)', '   1  2.5-1.5 1e1')
  call rd('R4R4R4R4', '(bz,4f4.1)', '1   2  ')
  ! logicals and texts
  call rd('L', '(l5)', 'T')
  call rd('L', '(l5)', '.TRUE.')
  call rd('L', '(l5)', ' .f')
  call rd('L', '(l5)', 'true')
  call rd('L', '(l5)', 'x')
  call rd('L', '(l5)', '')
  call rd('L', '(l5)', '.')
  call rd('L', '(l2)', '.t')
  call rd('L', '(l1)', 'F')
  call rd('A5', '(a3)', 'abcdefgh')
  call rd('A5', '(a7)', 'abcdefgh')
  call rd('A5', '(a)', 'abcdefgh')
  call rd('A5', '(a)', 'ab')
  call rd('A5', '(a10)', 'abc')
  call rd('A5', '(a6)', 'abcdef')
  call rd('A5', '(2x,a3)', 'abcdefgh')
  call rd('A5', '(t3,a3)', 'abcdefgh')
  call rd('A5', '(t5,tl3,a3)', 'abcdefgh')
  call rd('A5', '(a5)', 'a,b c')

  ! ---- list-directed input ----
  call rd('IIII', '', '1 2 3 4')
  call rd('IIII', '', '1 2 3~4')
  call rd('IIII', '', '1,2,,4')
  call rd('IIII', '', '2*5 7 8')
  call rd('IIII', '', '2* 7 8')
  call rd('IIII', '', '3*,9')
  call rd('IIII', '', '4*')
  call rd('IIII', '', '1 / 5')
  call rd('IIII', '', '1,~2 3 4')
  call rd('IIII', '', '1~,2 3')
  call rd('IIII', '', ',1 2 3')
  call rd('IIII', '', '1,,,')
  call rd('IIII', '', '1 2')
  call rd('IIII', '', '1 2~~3 4')
  call rd('IIII', '', '1.5 2 3 4')
  call rd('IIII', '', 'abc 2 3 4')
  call rd('IIII', '', '+5 -6 7 8')
  call rd('IIII', '', '5. 1 1 1')
  call rd('IIII', '', '0*5 1 1 1')
  call rd('IIII', '', '1 2 3 4 5 6')
  call rd('IIII', '', '1  ,  2 , 3,4')
  call rd('IIII', '', '1 2/')
  call rd('IIII', '', '1e2 1 1 1')
  call rd('IIII', '', '99999999999 1 1 1')
  call rd('IIII', '', '2*1,2*2')
  call rd('IIII', '', '''1'' 2 3 4')
  call rd('IIII', '', no_records)
  call rd('IIII', '', '')
  ! a record end before the first value joins a comma after it
  call rd('IIII', '', '~,5')
  call rd('IIII', '', '~,,5')
  call rd('IIII', '', ' ~ , 5 6')
  call rd('IIII', '', '~~,5 6 7 8')
  call rd('IIII', '', '1,~,5')
  call rd('R4R4R4R4', '', '1.5 2 3e2 1.5+3')
  call rd('R4R4R4R4', '', '1.5d2 .5 -.5 5.')
  call rd('R4R4R4R4', '', '2*1.5 , 3 4')
  call rd('R4R4R4R4', '', 'inf nan -inf 1')
  call rd('R4R4R4R4', '', 'abc 1 2 3')
  call rd('R4R4R4R4', '', '1.5e 1 2 3')
  call rd('R4R4R4R4', '', 'e5 1 2 3')
  call rd('R4R4R4R4', '', '+ 1 2 3')
  call rd('R4R4R4R4', '', '1x 1 2 3')
  call rd('R4R4R4R4', '', '0.1 1e-46 3.4028236e38 16777217')
  call rd('A6A6A6A6', '', 'abc ''it''''s'' "say ""hi""" x')
  call rd('A6A6A6A6', '', '''a,b/c d'' abcdefghij 2*zz')
  call rd('A6A6A6A6', '', 'abc,def')
  call rd('A6A6A6A6', '', 'a/b c')
  call rd('A6A6A6A6', '', '3*abc')
  call rd('A6A6A6A6', '', '123 4.5 .true. ''''')
  call rd('A6A6A6A6', '', '''ab~cd'' e f g')
  call rd('A6A6A6A6', '', '2*''x y'' ,, z')
  call rd('LLLL', '', 'T F .true. .FALSE.')
  call rd('LLLL', '', 't f tx .fx')
  call rd('LLLL', '', 'x 1 2 3')
  call rd('LLLL', '', '2*T ,F')
  call rd('LLLL', '', '.t., .f.')
  call rd('IA6R4L', '', '5 ''ab'' 2.5 T')
  call rd('IA6R4L', '', '5, , 2.5 /')
  call rd('IA6R4L', '', '5 ab~2.5~T')
  call rd('IA6R4L', '', '5 ab 2.5 7')
  call rd('C4C4', '', '(1.5, -2) (3,4)')
  call rd('C4C4', '', '( 1.5 ,~ -2 ) , 2*(0,1)')

  write(u, '(a)') '@END'
  close(u)
end program gen_edit_cases
