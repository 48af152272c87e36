! Writes the expected profile-parameter listings of test_profile_listings:
! for each case the main listing (profile_<case>.out), the summary (.sum)
! and the archive (.rpa) of one powder phase in a middle cycle. Slot j holds
! j/16 - 3, its shift j/1000 and its sigma j/2000 (single precision, as the
! test sets them); the cell constants are 4 + k/8 with sigma k/4000. Every
! line goes through gfortran's own edit formats.
! Run by check_profile_listings.py (ctest -C Regen -L regen).
module slots
  implicit none
  integer :: uni, str, npr, rpa, sol, mods, sizem, strainm, lam2, phsh, nor, naxes, nint, nsp
contains
  real function v(j)
    integer, intent(in) :: j
    v = real(j) * 0.0625 - 3.0
  end function
  real function sh(j)
    integer, intent(in) :: j
    sh = real(j) * 1.0e-3
  end function
  real function sg(j)
    integer, intent(in) :: j
    sg = real(j) * 5.0e-4
  end function
  subroutine reset()
    uni = 0; str = 0; npr = 7; rpa = 1; sol = 0; mods = 0; sizem = 0; strainm = 0; lam2 = 0
    phsh = 0; nor = 0; naxes = 0; nint = 0; nsp = 0
  end subroutine
end module slots

module blocks
  use slots
  implicit none
  character(len=1024) :: fm
contains
  subroutine seq(s, n, upto16)
    integer, intent(out) :: s(30), n
    logical, intent(in) :: upto16
    integer :: base(14) = (/1, 17, 2, 3, 4, 5, 12, 13, 14, 35, 36, 37, 15, 16/)
    s(1:14) = base; n = 14
    if (upto16) return
    if (str == 0) then
      s(15:17) = (/18, 19, 20/); n = 17
    end if
    s(n+1) = 34; s(n+2) = 51; n = n + 2
  end subroutine

  subroutine main_listing()
    integer :: s(30), n, k, j, c
    real :: a(3, 40)
    call seq(s, n, .false.)
    if (uni == 1) then
      fm = "(/' => Overall scale factor: ',3F16.9/' => T.O.F. extinct. parameter : ',3F12.6/"
    else if (str == 0) then
      fm = "(/' => Overall scale factor: ',3F16.9/' => Eta(p-Voigt) or m(Pearson VII): ',3F10.6/"
    else
      fm = "(/' => Overall scale factor: ',3F16.9/' => Eta(p-Voigt) or m(Pearson VII): ',3F12.6/"
    end if
    fm = trim(fm)//"' => Overall tem. factor: ',3f12.6/"
    if (uni == 1) then
      fm = trim(fm)//"' => T.O.F. FWHM: sig2,sig1,sig0: ',/,3(5X,3F12.6,/),"
    else
      fm = trim(fm)//"' => Halfwidth parameters: ',/,3(5X,3F12.6,/),"
    end if
    fm = trim(fm)//"' => Cell parameters: ',/,6(4x,3F12.6,/),"
    fm = trim(fm)//"' => Preferred orientation: ',/,2(5X,3F12.6,/),"
    if (uni == 1) then
      fm = trim(fm)//"' => T.O.F. shape a0,b0,a1,b1/kappa: ',/,4(5X,3F12.6,/),"
      fm = trim(fm)//"' => Xtof and Ytof parameters: ',/,2(5X,3F12.6,/),"
      if (str == 0) fm = trim(fm)//"' => Strain parameters s2,s1,s0: ',/,3(5X,3F12.6,/),"
      fm = trim(fm)//"' => Size   parameters z1,z0: ',2(/5X,3F12.6) )"
    else
      fm = trim(fm)//"' => Asymmetry parameters: ',/,4(5X,3F12.6,/),"
      fm = trim(fm)//"' => X and Y parameters: ',/,2(5X,3F12.6,/),"
      if (str == 0) fm = trim(fm)//"' => Strain parameters: ',/,3(5x,3F12.6,/),"
      fm = trim(fm)//"' => Size   parameters (G,L): ',2(/5x,3F12.6) )"
    end if
    ! The six cell rows follow slot 5.
    k = 0
    do j = 1, n
      k = k + 1; a(:, k) = (/v(s(j)), sh(s(j)), sg(s(j))/)
      if (s(j) == 5) then
        do c = 1, 6
          k = k + 1; a(:, k) = (/4.0 + real(c) / 8.0, sh(5 + c), real(c) / 4000.0/)
        end do
      end if
    end do
    write(7, fm) a(:, 1:k)
    if (str == 0) then
      if (npr == 11) write(7, "(' => SPLIT PV PARAMS. (UR,VR,WR,ET0R,XR): ',5(/5X,3F12.6))") &
          (v(j), sh(j), sg(j), j = 46, 50)
      if (uni == 1) write(7, "(/' => T.O.F. FWHM: GAM2,GAM1,GAM0: ',/,3(5X,3F12.6,/),' => STRAIN PARAMETER  LSTR : ',/,(5X,3F12.6,/) )") &
          (v(j), sh(j), sg(j), j = 46, 49)
    end if
    if (lam2 /= 0) write(7, "(A,3(/,5X,3F8.5))") " => U,V,W for Lambda(2): ", (v(j), sh(j), sg(j), j = 43, 45)
    if (npr == 4 .or. npr >= 7) then
      if (uni == 1) then
        write(7, "(A,2(/,5X,3F10.6))") " => Absorption parameters: ", (v(j), sh(j), sg(j), j = 41, 42)
      else if (npr == 7) then
        write(7, "(A,2(/,5X,3F10.6))") " => Further shape parameters (S_L and D_L): ", (v(j), sh(j), sg(j), j = 41, 42)
      else
        write(7, "(A,2(/,5X,3F10.6))") " => Further shape parameters : ", (v(j), sh(j), sg(j), j = 41, 42)
      end if
    end if
  end subroutine

  subroutine summary_listing()
    integer :: s(30), n, j
    call seq(s, n, .false.)
    if (uni == 1) then
      fm = "(' => Overall scale factor : ',2F16.9/,' => T.O.F. extinction    : ',2F10.5/,"
    else
      fm = "(' => overall scale factor : ',2F16.9/,' => Eta(p-v) or m(p-vii) : ',2F10.5/,"
    end if
    fm = trim(fm)//"' => Overall tem. factor  : ',2F10.5/,"
    if (uni == 1) then
      fm = trim(fm)//"' => T.O.F. FWHM sig-2,1,0: ',2F10.5/2(27X,2F10.5,/),"
      fm = trim(fm)//"' => Preferred orientation: ',2F10.5/27X,2F10.5/,"
      fm = trim(fm)//"' => T.O.F.   a0,b0,a1,b1 : ',2F10.5/3(27X,2F10.5,/),"
      fm = trim(fm)//"' => Xtof and ytof params : ',2F10.5/27X,2F10.5/,"
      if (str == 0) fm = trim(fm)//"' => Strain par. s2,s1,s0 : ',2F10.5/2(27X,2F10.5/),"
      fm = trim(fm)//"' => Size parameters z1,z0: ',2F10.5/27X,2F10.5)"
    else
      fm = trim(fm)//"' => Halfwidth parameters : ',2F10.5/2(27X,2F10.5,/),"
      fm = trim(fm)//"' => Preferred orientation: ',2F10.5/27X,2F10.5/,"
      fm = trim(fm)//"' => Asymmetry parameters : ',2F10.5/3(27X,2F10.5,/),"
      fm = trim(fm)//"' => X and y parameters   : ',2F10.5/27X,2F10.5/,"
      if (str == 0) fm = trim(fm)//"' => Strain parameters    : ',2F10.5/2(27X,2F10.5,/),"
      fm = trim(fm)//"' => Size parameters (G,L): ',2F10.5/27X,2F10.5)"
    end if
    write(8, fm) (v(s(j)), sg(s(j)), j = 1, n)
    if (str == 0) then
      if (npr == 11) then
        write(8, "(' => Split PV parameters (Ur,Vr,Wr,ETAr0,Xr): ',5(/27X,2F10.5) )") (v(j), sg(j), j = 46, 50)
      else if (uni == 1) then
        write(8, "(/' => T.O.F. FWHM gam-2,1,0: ',2F10.5/2(27X,2F10.5/),' => Strain parameter LSTR: ',2F10.5 )") &
            (v(j), sg(j), j = 46, 49)
      end if
    end if
    if (rpa > 0) then
      call seq(s, n, str /= 0)
      write(2, "('SCAL ',2F14.9/, 'SHAP ',2F9.5/,'BOVE ',2F9.4/, 'HUVW ',6F9.4/, 'PREF ',4F9.4/, 'ASYM ',8F9.4/,'XYPA ',&
          &4F9.4/, 'STRA ',6F9.4/,'SIZE ',4F9.4)") (v(s(j)), sg(s(j)), j = 1, n)
    end if
    if (lam2 /= 0) write(8, "(A,/,3(27X,2F10.5,/),/)") " => U,V,W for Lambda(2)  : ", (v(j), sg(j), j = 43, 45)
    if (npr == 4 .or. npr >= 7) then
      if (uni == 1) then
        write(8, "(/,A,/,2(27X,2F10.5,/),/)") " => Absorption parameters: ", (v(j), sg(j), j = 41, 42)
      else
        write(8, "(/,A,/,2(27X,2F10.5,/),/)") " => Add. shape parameters: ", (v(j), sg(j), j = 41, 42)
      end if
    end if
  end subroutine

  subroutine phase_shift()
    character(len=16) :: lab(3) = (/"       Zero_Ph: ", "      SyCos_Ph: ", "      SySin_Ph: "/)
    integer :: k
    if (phsh == 0) return
    write(7, "(/,/,A)") " =>  Phase-dependent shift parameters "
    do k = 1, 3
      write(7, "(A,3F14.6)") lab(k), v(94 + k), sh(94 + k), sg(94 + k)
    end do
    write(8, "(/,/,A)") " =>  Phase-dependent shift parameters "
    do k = 1, 3
      write(8, "(A,2F14.6)") lab(k), v(94 + k), sg(94 + k)
    end do
  end subroutine

  subroutine multiaxial()
    integer :: u, a
    if (nor /= 2 .and. nor /= 3) return
    do u = 7, 8
      write(u, "(/,/,A)") " =>  March-Dollase multi-axial model for preferred orientation "
      write(u, "(A,I5)") "     Number of Preferred Orientation Directions: ", naxes
      if (nor == 3) write(u, "(A,I5)") "     Number of Steps for Integration of cones around (hkl): ", nint
      write(u, "(A)") "     Pref-hkl         March-Dollase(r)          Fraction  "
      do a = 1, naxes
        write(u, "(3F6.2,2(F12.4,F9.4))") real(a), 0.0, 1.0, v(83 + 2*a), sg(83 + 2*a), v(84 + 2*a), sg(84 + 2*a)
      end do
    end do
  end subroutine
end module blocks

module aniso
  use blocks
  implicit none
contains
  subroutine coeff_line(lab, j1, j2, f)
    character(len=*), intent(in) :: lab
    integer, intent(in) :: j1, j2
    character(len=*), intent(in), optional :: f
    integer :: j
    character(len=40) :: g
    write(7, "(A)") lab
    if (present(f)) then
      g = f
    else
      write(g, "(A,I0,A)") "(1(1X,", j2 - j1 + 1, "(3F8.4,1X)))"
    end if
    write(7, g) (v(j), sh(j), sg(j), j = j1, j2)
  end subroutine

  subroutine shifts()
    integer :: k, j
    if (sol == 0) return
    write(7, "(/,/,A,/)") " => Additional Shift Parameters"
    if (mods == 1 .or. mods == 2) then
      write(7, "(A,A)") "    Shift1   delta   Sigma   Shift2   delta   Sigma   Shift3   delta   Sigma ", ""
      write(7, "(1(1X,5(3F8.4,1X)))") (v(j), sh(j), sg(j), j = 38, 40)
    else if (mods >= -10 .and. mods <= -2) then
      do k = 1, -mods
        write(7, "(1(3X,5(I3,A),3F12.5))") k, "H + ", -k, "K + ", 2*k, "L = ", k + 1, "n +/- ", k - 1, &
            "   Shift-param:", v(63 + k), sh(63 + k), sg(63 + k)
      end do
    else if (mods == 112) then
      call coeff_line(" =>        D2_200              D2_002", 64, 65)
      call coeff_line(" =>        Y1K_400                   Y1K_004                   Y1K_112", 70, 72)
    else if (mods == 101) then
      call coeff_line(" =>        D2_200              D2_020              D2_002              D2_011              D2_101&
          &              D2_110", 64, 69, "(1(1X,6(3F7.3,1X)))")
      call coeff_line(" =>        Y1K_400                   Y1K_040                   Y1K_004                   Y1K_220&
          &                     Y1K_202 ", 70, 74)
      call coeff_line(" =>        Y1K_022                   Y1K_211                   Y1K_121                   Y1K_112&
          &                     Y1K_301", 75, 79)
      call coeff_line(" =>        Y1K_301                   Y1K_130                   Y1K_103                   Y1K_013&
          &                     Y1K_031", 80, 84)
    end if
    write(7, "(/,/)")
    write(8, "(/,A,/)") " => Additional Shift Parameters"
    if (mods == 1 .or. mods == 2) then
      write(8, "(22X,A)") " Shift1    Shift2    Shift3"
      write(8, "(22X,3F10.5,/,22X,3F10.5)") (v(j), j = 38, 40), (sg(j), j = 38, 40)
    else if (mods >= -10 .and. mods <= -2) then
      do k = 1, -mods
        write(8, "(1(3X,5(I3,A),2F12.5))") k, "H + ", -k, "K + ", 2*k, "L = ", k + 1, "n +/- ", k - 1, &
            "   Shift-param:", v(63 + k), sg(63 + k)
      end do
    end if
  end subroutine

  subroutine size_blocks()
    integer :: k, j
    character(len=80) :: head
    if (sizem >= -9 .and. sizem <= -2) then
      write(7, "(/,A)") " => Size-broadening parameters + hkl-conditions:"
      do k = 1, -sizem
        write(7, "(1(3X,5(F6.2,A),3F12.5))") real(k), " H + ", 0.5 * k, " K + ", -1.0 * k, " L = ", 2.0, " n +/- ", &
            0.25, "   Size-param:", v(50 + k), sh(50 + k), sg(50 + k)
      end do
      write(8, "(/,A)") " => Size-broadening parameters + hkl-conditions:"
      do k = 1, -sizem
        write(8, "(1(3X,5(F6.2,A),2F12.5))") real(k), " H + ", 0.5 * k, " K + ", -1.0 * k, " L = ", 2.0, " n +/- ", &
            0.25, "   Size-param:", v(50 + k), sg(50 + k)
      end do
    else if (sizem >= 15) then
      if (sizem == 30) then
        head = " => Quadratic form coefficients (size): h2  k2  l2  2hk  2hl  2kl"
      else
        head = " => Spherical Harmonics coeff.(size):"
      end if
      write(7, "(/,A)") trim(head)
      write(7, "(3(/,3(1X,3F14.6)))") (v(j), sh(j), sg(j), j = 51, 59)
      write(8, "(/,A)") trim(head)
      write(8, "(3(/,3(1X,2F11.5)))") (v(j), sg(j), j = 51, 59)
    end if
  end subroutine

  subroutine shkl(ml, sl, j1, j2, sf)
    character(len=*), intent(in) :: ml, sl
    integer, intent(in) :: j1, j2
    character(len=*), intent(in), optional :: sf
    character(len=40) :: g
    integer :: j, m
    m = j2 - j1 + 1
    write(7, "(A)") ml
    write(g, "(A,I0,A)") "(1(1X,", m, "(3F12.6,1X)))"
    write(7, g) (v(j), sh(j), sg(j), j = j1, j2)
    write(8, "(A)") sl
    if (present(sf)) then
      g = sf
    else
      write(g, "(A,I0,A,I0,A)") "(", m, "F12.6,/,", m, "F12.6)"
    end if
    write(8, g) (v(j), j = j1, j2), (sg(j), j = j1, j2)
    if (rpa > 0) then
      write(g, "(A,I0,A,I0,A)") "(A,", m, "F12.6,/,A,", m, "F12.6)"
      write(2, g) "GSTR ", (v(j), j = j1, j2), "SIGM ", (sg(j), j = j1, j2)
    end if
  end subroutine

  subroutine strain_blocks()
    integer :: j, g
    if ((str == 1 .or. str == 3) .and. strainm == 0) then
      write(7, "(/,/,A,/,/)") " => Generalized strain parameters:"
      write(7, "(1(1X,5(3F8.2,1X)))") (v(j), sh(j), sg(j), j = 18, 22)
      write(7, "(/,/)")
      write(7, "(1(1X,5(3F8.2,1X)))") (v(j), sh(j), sg(j), j = 23, 27)
      write(8, "(/,A,/)") " => Generalized strain parameters ==>"
      do g = 18, 23, 5
        write(8, "(5F10.5,/,5F10.5)") (v(j), j = g, g + 4), (sg(j), j = g, g + 4)
      end do
      write(8, "(A)") " "
      if (rpa > 0) then
        do g = 18, 23, 5
          write(2, "(A,5F10.5,/,A,5F10.5)") "GSTR ", (v(j), j = g, g + 4), "SIGM ", (sg(j), j = g, g + 4)
        end do
      end if
    else if (str == 1 .or. str == 3) then
      write(7, "(/,A,/)") " => Generalized S_HKL strain parameters:"
      write(8, "(/,A,/)") " => Generalized S_HKL strain parameters ==>"
      select case (strainm)
      case (13, 14)
        call shkl(" =>             S_400                        S_220", " =>    S_400       S_220", 18, 19)
      case (8:12)
        call shkl(" =>             S_400                        S_004                        S_112", &
            " =>    S_400       S_004       S_112", 18, 20)
      case (6, 7)
        call shkl(" =>             S_400                        S_004                        S_112                        S_211", &
            " =>    S_400       S_004       S_112       S_211", 18, 21)
      case (4, 5)
        call shkl(" =>             S_400                        S_004                        S_220                        S_202", &
            " =>    S_400       S_004       S_220       S_202", 18, 21)
      case (3)
        call shkl(" =>            S_400                       S_040                       S_004                       S_220&
            &                         S_202                       S_022", &
            " =>    S_400       S_040       S_004       S_220       S_202       S_022", 18, 23)
      case (2)
        call shkl(" =>           S_400                      S_040                      S_004                      S_220&
            &                      S_202 ", " =>    S_400       S_040       S_004       S_220       S_202 ", 18, 22)
        call shkl(" =>           S_022                      S_121                      S_301                      S_103", &
            " =>    S_022       S_121       S_301       S_103", 23, 26)
      case (1)
        call shkl(" =>           S_400                      S_040                      S_004                      S_220&
            &                        S_202 ", " =>    S_400       S_040       S_004       S_220       S_202 ", 18, 22, &
            "(5F12.6,/,5F12.5)")
        call shkl(" =>           S_022                      S_211                      S_121                      S_112&
            &                        S_301", " =>    S_022       S_211       S_121       S_112       S_301", 23, 27, &
            "(5F12.5,/,5F12.6)")
        call shkl(" =>           S_301                      S_130                      S_103                      S_013&
            &                        S_031", " =>    S_301       S_130       S_103       S_013       S_031", 28, 32, &
            "(5F12.6,/,5F12.6)")
      case (-2)
        call shkl(" =>           S_400                      S_040                      S_004                      S_220&
            &                        S_202 ", " =>    S_400       S_040       S_004       S_220       S_202 ", 18, 22)
        call shkl(" =>           S_022                      S_112                      S_310                      S_130", &
            " =>    S_022       S_112       S_310       S_130", 23, 26)
      end select
    else if (str == 4) then
      write(7, "(/,/,A,/,/)") " => Spherical harmonics strain parameters:"
      write(7, "(1(1X,5(3F12.6,1X)))") (v(j), sh(j), sg(j), j = 18, 22)
      write(7, "(/,/)")
      write(7, "(1(1X,5(3F12.6,1X)))") (v(j), sh(j), sg(j), j = 23, 27)
      write(8, "(/,A,/)") " => Spherical harmonics strain parameters ==>"
      do g = 18, 23, 5
        write(8, "(5F12.6,/,5F12.6)") (v(j), j = g, g + 4), (sg(j), j = g, g + 4)
      end do
      write(8, "(A)") " "
    end if
  end subroutine

  subroutine micro()
    integer :: j, r, b
    call shifts()
    if (strainm > 8 .and. str == 0) then
      write(7, "(/,/,A,/,/)") " => Additional strain parameters:"
      write(7, "(1(1X,5(3F8.2,1X)))") (v(j), sh(j), sg(j), j = 21, 25)
      write(7, "(/,/)")
      write(8, "(/,A,/)") " => Additional strain parameters ==>"
      write(8, "(5F10.5,/,5F10.5)") (v(j), j = 21, 25), (sg(j), j = 21, 25)
    end if
    call size_blocks()
    call strain_blocks()
    if (strainm /= 0 .and. npr >= 7) then
      write(7, "(/,A)") " =>   Lorentzian-Anisotropic-Strain Mixing Parameter"
      write(7, "(5X,3F12.6)") v(33), sh(33), sg(33)
      write(8, "(/,A)") " =>   Lorentzian-Anisotropic-Strain Mixing Parameter"
      write(8, "(5X,2F12.6)") v(33), sg(33)
    end if
    if (str == 2 .or. str == 3) then
      write(7, "(/,/,A,/,/)") " => Generalized size parameters ==>"
      write(7, "(2X,9F12.4,/,2X,9F12.4)") (v(j), sh(j), sg(j), j = 51, 56)
      write(8, "(/,A,/)") " => Generalized size parameters ==>"
      write(8, "(6F12.6,/,6F12.6)") (v(j), j = 51, 56), (sg(j), j = 51, 56)
      write(8, "(A)") " "
      if (rpa > 0) write(8, "(6F12.6,/,6F12.6)") (v(j), j = 51, 56), (sg(j), j = 51, 56)
    end if
    if (nsp > 0) then
      write(7, "(/,/,A,/,A,A)") " => Parameters of special reflections selected by the user:", &
          "   h   k   l  nvk      D-HG^2      Sigma       D-HL       Sigma       Shift       Sigma", &
          "     Del_U/sig1    Sigma     Del_Y/gam2    Sigma"
      ! The test's special-reflection base is 100.
      do r = 1, nsp
        b = 100 + 5 * (r - 1)
        if (uni == 1) then
          write(7, "(3i4,i5,2f12.3,8f12.5)") r, -r, 2 * r, 0, (v(j), sg(j), j = b + 1, b + 5)
        else
          write(7, "(3i4,i5,10f12.5)") r, -r, 2 * r, 0, (v(j), sg(j), j = b + 1, b + 5)
        end if
      end do
    end if
  end subroutine
end module aniso

program gen_profile_listings
  use aniso
  implicit none
  integer :: m
  character(len=16) :: name
  ! cw0: CW, Str 0, Npr 7, ModS 112, size 30, phase shifts.
  call reset(); sol = 1; mods = 112; sizem = 30; phsh = 1
  call run_case("cw0")
  ! cw1: CW, Str 1, Npr 11, second-wavelength UVW, ModS -3, size -3, S_HKL
  ! of the hexagonal classes (9) with the mixing parameter.
  call reset(); str = 1; npr = 11; lam2 = 1; sol = 1; mods = -3; sizem = -3; strainm = 9
  call run_case("cw1")
  ! tof1: TOF, Str 1, Npr 9, triclinic S_HKL, two special reflections.
  call reset(); uni = 1; str = 1; npr = 9; strainm = 1; nsp = 2
  call run_case("tof1")
  ! tof0: TOF, Str 0, Npr 11, ModS 101, size 15, Nor 3 with two axes.
  call reset(); uni = 1; npr = 11; sol = 1; mods = 101; sizem = 15; nor = 3; naxes = 2; nint = 5
  call run_case("tof0")
  ! cw3: Str 3, generalized strain and size; Npr 5, ModS 1, Nor 2 with one axis.
  call reset(); str = 3; npr = 5; sol = 1; mods = 1; nor = 2; naxes = 1
  call run_case("cw3")
  ! cw4: Str 4 and additional strain needs Str 0: Str 0 with model 10 (extra strain, mixing).
  call reset(); str = 4; npr = 7
  call run_case("cw4")
  call reset(); strainm = 10; npr = 7
  call run_case("cwx")
  ! Each Laue class of the S_HKL table (Str 1, no archive).
  do m = -2, 14
    if (m == -1 .or. m == 0) cycle
    call reset(); str = 1; strainm = m; npr = 5; rpa = 0
    write(name, "(A,I0)") "shkl", m
    call run_case(trim(name))
  end do
contains
  subroutine run_case(c)
    character(len=*), intent(in) :: c
    open(7, file="profile_"//c//".out", status="replace")
    open(8, file="profile_"//c//".sum", status="replace")
    open(2, file="profile_"//c//".rpa", status="replace")
    call main_listing()
    call summary_listing()
    call phase_shift()
    call multiaxial()
    call micro()
    close(7); close(8); close(2)
  end subroutine
end program gen_profile_listings
