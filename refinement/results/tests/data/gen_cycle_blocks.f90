! Writes the expected listings of the two golden jobs of test_cycle_results
! (golden_jobs.h sets up the same jobs): golden_cw.out/.sum/.rpa and
! golden_tof.out/.sum/.rpa, each holding a middle cycle (3 of 5, Sho 0) and
! the convergence call. The shifts are formed here in single precision by
! the rule value + R*m*VX with the limits of the limits line, and every line
! is written by gfortran's own edit formats. The agreement blocks of the
! cycle stage are summed here from the eight points of golden_pattern (every
! one with Bragg contribution, so both blocks agree), and the reflections,
! all beyond the last point, give R_B and R_F of 0.
! Run by check_cycle_blocks.py (ctest -C Regen -L regen).
module rule
  implicit none
  integer, parameter :: np = 6
  real :: vx(np), rjac(np), vlim1(np), vlim2(np), shf(np)
  integer :: numpar(np), iana(np), jpout(np), nlim, nre
  logical :: first(np)
contains
  subroutine reset_cycle()
    iana = 0; nlim = 0; first = .false.
  end subroutine
  ! One slot: value, multiplier, parameter, relaxation -> shift, sigma.
  subroutine move(val, m, k, r, sh, sg)
    real, intent(inout) :: val
    real, intent(in) :: m, r
    integer, intent(in) :: k
    real, intent(out) :: sh, sg
    real :: t, old
    sh = 0.0; sg = 0.0
    if (k == 0) return
    sg = abs(m * sqrt(abs(rjac(k))))
    sh = r * m * vx(k)
    if (nre /= 0 .and. numpar(k) /= 0) then
      if (iana(k) == 1) then
        val = val + shf(k) * m
        return
      end if
      iana(k) = 1
      old = val
      t = sh + old
      if (vlim1(k) > t) then
        val = vlim1(k); nlim = nlim + 1; jpout(nlim) = -k; shf(k) = vlim1(k) - old
      else if (t > vlim2(k)) then
        val = vlim2(k); nlim = nlim + 1; jpout(nlim) = k; shf(k) = vlim2(k) - old
      else
        val = t; shf(k) = sh
      end if
    else
      val = val + sh
    end if
  end subroutine
end module rule

program gen_cycle_blocks
  use rule
  implicit none
  call cw()
  call tof()
contains

  subroutine open_files(stem)
    character(len=*), intent(in) :: stem
    open(7, file=stem//'.out', status='replace')
    open(8, file=stem//'.sum', status='replace')
    open(2, file=stem//'.rpa', status='replace')
  end subroutine

  subroutine close_files()
    close(7); close(8); close(2)
  end subroutine

  subroutine cycle_head(cyc, code, nfit)
    integer, intent(in) :: cyc, code, nfit
    write(7, '(" ",120("+"),/,/,A,I4)') ' => CYCLE No.: ', cyc
    if (code == 123) write(7, '(A,/,A)') ' =>  Convergence reached at this CYCLE !!!!', &
        ' =>  Parameter shifts set to zero'
    if (code == 123) then
      write(8, '(/,A,/)') ' ==> RESULTS OF REFINEMENT:'
      write(8, '(/,A,I4,/)') ' => No. of fitted parameters: ', nfit
    end if
  end subroutine

  subroutine phase_head(p, name, spg, nref, mark, sum, pm)
    integer, intent(in) :: p, nref
    character(len=*), intent(in) :: name, spg, mark
    logical, intent(in) :: sum, pm
    character(len=164) :: name164
    character(len=20) :: spg20
    integer :: i
    name164 = name; spg20 = spg
    write(7, '(" ",87("-"),/,A,I2,A,A70,/," ",87("-"))') ' => Phase ', p, ' Name: ', name164
    if (.not. pm) write(7, '(A,/,/,3A,/)') ' => New parameters, shifts, and standard deviations', &
        ' Atom        x       dx      sx       y       dy      sy       ', &
        'z       dz      sz       B       dB      sB', '      occ.    docc.   socc.'
    if (.not. sum) return
    write(8, '(/,78A1,/,A,I2,1X,A40,A20,/,78A1,/)') ('-', i=1,78), ' => Phase No. ', p, name164, spg20, &
        ('-', i=1,78)
    write(8, '(A,I3,A,I6,A,/)') ' =>  No. of reflections for pattern#: ', 1, ':', nref, mark
    if (p <= 9) then
      write(2, '(A,I1,1X,A30)') 'PHAS', p, name164
    else
      write(2, '(A,I2,1X,A30)') 'PHAS', p, name164
    end if
  end subroutine

  subroutine cell_summary(a, nvk)
    real, intent(in) :: a
    integer, intent(in) :: nvk
    real :: c(6), s(6)
    integer :: k
    c = (/ a, a, a, 90.0, 90.0, 90.0 /); s = 0.0
    write(8, '(/,A)') ' => Cell parameters      :'
    write(8, '(1(27X,2F10.5))') (c(k), s(k), k=1,6)
    write(8, '(A)') ' '
    write(2, '(A,6F10.5)') 'CELL ', c
    write(2, '(A,6F10.5)') 'SIGM ', s
    write(2, '(A,I5)') 'NNVK ', nvk
    write(8, '(A)') ' '
  end subroutine

  subroutine limits_and_chi2(sum)
    logical, intent(in) :: sum
    integer :: j, m
    real :: lim
    if (nre /= 0 .and. nlim > 0) then
      write(7, '(/,A,/)') ' => WARNING!! the following parameters have gone out of limits!'
      if (sum) write(8, '(/,A,/)') ' => WARNING!! the following parameters have gone out of limits!'
      do j = 1, nlim
        m = abs(jpout(j))
        if (jpout(j) <= 0) then
          lim = vlim1(m)
        else
          lim = vlim2(m)
        end if
        if (sum) write(8, '(A,I3,A,F10.4)') '  -> Parameter no.: ', m, ' Fixed to: ', lim
        write(7, '(A,I3,A,F10.4)') '  -> Parameter no.: ', m, ' Fixed to: ', lim
      end do
      write(7, '(A)') ' '
      if (sum) write(8, '(A)') ' '
    end if
    write(7, '(/,A,G10.3)') ' => Global user-weigthed Chi2 (Bragg contrib.): ', 2.345
    if (sum) write(8, '(/,A,G10.3)') ' => Global user-weigthed Chi2 (Bragg contrib.): ', 2.345
  end subroutine

  ! The profile listings of a powder phase (Str 0) whose only non-zero
  ! slots are the scale, U, V, W and X (not refined: uvwx) and the cubic
  ! cell a.
  subroutine profile_forms(uni, npr, scale, dscale, sscale, uvwx, a, sum)
    integer, intent(in) :: uni, npr
    real, intent(in) :: scale, dscale, sscale, uvwx(4), a
    logical, intent(in) :: sum
    real :: m(3, 25), c(6), w(19)
    integer :: k
    character(len=1024) :: fm
    c = (/ a, a, a, 90.0, 90.0, 90.0 /)
    m = 0.0
    m(:, 1) = (/ scale, dscale, sscale /)
    m(1, 4:6) = uvwx(1:3)
    m(1, 19) = uvwx(4)
    ! The summary sequence: 1, 17, 2, 3, 4, 5, 12, 13, 14, 35, 36, 37, 15, 16, 18, 19, 20, 34, 51.
    w = 0.0
    w(4:6) = uvwx(1:3)
    w(13) = uvwx(4)
    do k = 1, 6
      m(1, 6 + k) = c(k)
    end do
    if (uni == 1) then
      fm = "(/' => Overall scale factor: ',3F16.9/' => T.O.F. extinct. parameter : ',3F12.6/" // &
          "' => Overall tem. factor: ',3f12.6/' => T.O.F. FWHM: sig2,sig1,sig0: ',/,3(5X,3F12.6,/)," // &
          "' => Cell parameters: ',/,6(4x,3F12.6,/),' => Preferred orientation: ',/,2(5X,3F12.6,/)," // &
          "' => T.O.F. shape a0,b0,a1,b1/kappa: ',/,4(5X,3F12.6,/),' => Xtof and Ytof parameters: ',/,2(5X,3F12.6,/)," // &
          "' => Strain parameters s2,s1,s0: ',/,3(5X,3F12.6,/),' => Size   parameters z1,z0: ',2(/5X,3F12.6) )"
    else
      fm = "(/' => Overall scale factor: ',3F16.9/' => Eta(p-Voigt) or m(Pearson VII): ',3F10.6/" // &
          "' => Overall tem. factor: ',3f12.6/' => Halfwidth parameters: ',/,3(5X,3F12.6,/)," // &
          "' => Cell parameters: ',/,6(4x,3F12.6,/),' => Preferred orientation: ',/,2(5X,3F12.6,/)," // &
          "' => Asymmetry parameters: ',/,4(5X,3F12.6,/),' => X and Y parameters: ',/,2(5X,3F12.6,/)," // &
          "' => Strain parameters: ',/,3(5x,3F12.6,/),' => Size   parameters (G,L): ',2(/5x,3F12.6) )"
    end if
    write(7, fm) m
    if (uni == 1) write(7, "(/' => T.O.F. FWHM: GAM2,GAM1,GAM0: ',/,3(5X,3F12.6,/),' => STRAIN PARAMETER  LSTR : '," // &
        "/,(5X,3F12.6,/) )") (0.0, k = 1, 12)
    if (npr == 4 .or. npr >= 7) then
      if (uni == 1) then
        write(7, "(A,2(/,5X,3F10.6))") " => Absorption parameters: ", (0.0, k = 1, 6)
      else
        write(7, "(A,2(/,5X,3F10.6))") " => Further shape parameters (S_L and D_L): ", (0.0, k = 1, 6)
      end if
    end if
    if (.not. sum) return
    if (uni == 1) then
      fm = "(' => Overall scale factor : ',2F16.9/,' => T.O.F. extinction    : ',2F10.5/," // &
          "' => Overall tem. factor  : ',2F10.5/,' => T.O.F. FWHM sig-2,1,0: ',2F10.5/2(27X,2F10.5,/)," // &
          "' => Preferred orientation: ',2F10.5/27X,2F10.5/,' => T.O.F.   a0,b0,a1,b1 : ',2F10.5/3(27X,2F10.5,/)," // &
          "' => Xtof and ytof params : ',2F10.5/27X,2F10.5/,' => Strain par. s2,s1,s0 : ',2F10.5/2(27X,2F10.5/)," // &
          "' => Size parameters z1,z0: ',2F10.5/27X,2F10.5)"
    else
      fm = "(' => overall scale factor : ',2F16.9/,' => Eta(p-v) or m(p-vii) : ',2F10.5/," // &
          "' => Overall tem. factor  : ',2F10.5/,' => Halfwidth parameters : ',2F10.5/2(27X,2F10.5,/)," // &
          "' => Preferred orientation: ',2F10.5/27X,2F10.5/,' => Asymmetry parameters : ',2F10.5/3(27X,2F10.5,/)," // &
          "' => X and y parameters   : ',2F10.5/27X,2F10.5/,' => Strain parameters    : ',2F10.5/2(27X,2F10.5,/)," // &
          "' => Size parameters (G,L): ',2F10.5/27X,2F10.5)"
    end if
    write(8, fm) scale, sscale, (w(k), 0.0, k = 2, 19)
    if (uni == 1) write(8, "(/' => T.O.F. FWHM gam-2,1,0: ',2F10.5/2(27X,2F10.5/),' => Strain parameter LSTR: ',2F10.5 )") &
        (0.0, k = 1, 8)
    write(2, "('SCAL ',2F14.9/, 'SHAP ',2F9.5/,'BOVE ',2F9.4/, 'HUVW ',6F9.4/, 'PREF ',4F9.4/, 'ASYM ',8F9.4/,'XYPA '," // &
        "4F9.4/, 'STRA ',6F9.4/,'SIZE ',4F9.4)") scale, sscale, (w(k), 0.0, k = 2, 19)
    if (npr == 4 .or. npr >= 7) then
      if (uni == 1) then
        write(8, "(/,A,/,2(27X,2F10.5,/),/)") " => Absorption parameters: ", (0.0, k = 1, 4)
      else
        write(8, "(/,A,/,2(27X,2F10.5,/),/)") " => Add. shape parameters: ", (0.0, k = 1, 4)
      end if
    end if
  end subroutine

  ! ---- Constant wavelength ------------------------------------------------
  ! The agreement blocks of pattern 1 with npar refined parameters: the sums
  ! in the order of the points, in single precision.
  subroutine agreement(npar, cyc, sum, label)
    integer, intent(in) :: npar, cyc
    logical, intent(in) :: sum
    character(len=4), intent(in) :: label
    real, parameter :: y(8) = (/ 150.0, 220.0, 180.0, 160.0, 140.0, 135.0, 130.0, 128.0 /)
    real, parameter :: bk(8) = (/ 100.0, 102.0, 104.0, 106.0, 108.0, 110.0, 112.0, 114.0 /)
    real, parameter :: yc(8) = (/ 45.0, 125.0, 75.0, 62.0, 30.0, 22.0, 15.0, 12.0 /)
    integer, parameter :: n = 8
    real :: s1, s2, s3, s4, s5, s6, s7, dev, rinv, dw, eprev, yo, ycal, d, w, e, de2, t, ynet
    real :: rp, rwp, crp, crwp, dws, devi, devc, dof, devs, rexp, chi2, nsig, dwexp, crexp, cchi2, gof
    integer :: i, b
    character(len=80) :: head
    s1 = 0.0; s2 = 0.0; s3 = 0.0; s4 = 0.0; s5 = 0.0; s6 = 0.0; s7 = 0.0; dev = 0.0; rinv = 0.0; dw = 0.0
    eprev = 0.0
    do i = 1, n
      yo = y(i)
      ycal = bk(i) + yc(i)
      d = yo - ycal
      w = 1.0 / y(i)
      e = d * sqrt(w)
      de2 = 0.0
      if (i > 1) de2 = (e - eprev) * (e - eprev)
      eprev = e
      t = yo * log(abs(yo / ycal)) - d
      ynet = yo - bk(i)
      s1 = s1 + abs(d); s2 = s2 + w * d * d; s3 = s3 + ycal; s4 = s4 + yo; s5 = s5 + w * yo * yo
      s6 = s6 + ynet; s7 = s7 + w * ynet * ynet; dev = dev + t; rinv = rinv + 1.0 / ycal; dw = dw + de2
    end do
    devi = 2.0 * dev
    devc = rinv / 6.0
    rp = 100.0 * s1 / s4
    rwp = 100.0 * sqrt(s2 / s5)
    crp = 100.0 * s1 / s6
    crwp = 100.0 * sqrt(s2 / s7)
    dws = dw / s2
    dof = real(abs(n - npar))
    devs = devi / (devc + dof)
    rexp = 100.0 * sqrt(dof / s5)
    chi2 = (rwp / rexp) * (rwp / rexp)
    nsig = (chi2 - 1.0) * sqrt(dof / 2.0)
    dwexp = 2.0 * (real(n - 1) / dof - 3.0902 / sqrt(real(n + 2)))
    crexp = 100.0 * sqrt(dof / s7)
    cchi2 = (crwp / crexp) * (crwp / crexp)
    gof = sqrt(s2 / real(n))
    do b = 0, 1
      if (b == 0) then
        head = ' ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:'
      else
        head = ' ==> RELIABILITY FACTORS FOR POINTS WITH BRAGG CONTRIBUTIONS FOR PATTERN:'
      end if
      write(7, '(/,A,I3,/)') trim(head), 1
      write(7, '(A,2G10.3,A,G10.3,A,F8.4,A,I3)') ' => R-Factors: ', rp, rwp, ' Chi2:', chi2, ' DW-Stat.:', dws, &
          '   Patt#:', 1
      write(7, '(A,G10.3,26X,F8.4)') ' => Expected :          ', rexp, dwexp
      write(7, '(A,G10.3,A,G11.4)') ' => Deviance :', devi, '     Dev*: ', devs
      write(7, '(A,G9.2,A)') ' => GoF-index:', gof, '     Sqrt(Residual/N)'
      if (sum) then
        write(8, '(/,A,I3,/)') trim(head), 1
        if (b == 0) write(8, '(A,I3,A,I3)') '  => Cycle:', cyc, ' => MaxCycle:', 5
      end if
      write(7, '(A,I5)') ' => N-P+C: ', n - npar
      if (sum) write(8, '(A,I5)') ' => N-P+C: ', n - npar
      write(7, '(/,A)') ' =>    SumYdif       SumYobs      SumYcal      SumwYobsSQ     Residual    Condition'
      write(7, '(A,6G14.4,/)') ' ', s1, s4, s3, s5, s2, 0.0
      write(7, '(/,A,3G10.3,G11.4)') ' => Conventional Rietveld Rp,Rwp,Re and Chi2: ', crp, crwp, crexp, cchi2
      write(7, '(A)') ' => (Values obtained using Ynet, but true sigma(y))'
      write(7, '(A,2G14.4,/)') ' =>  SumYnet, Sum(w Ynet**2): ', s6, s7
      if (sum) then
        write(8, '(A,I3,/,A,G10.3,A,G10.3,A,F8.2,A,G10.3,A,A,A)') &
            ' =>  R-factors (not corrected for background) for Pattern:', 1, ' => Rp:', rp, ' Rwp:', rwp, &
            ' Rexp:', rexp, ' Chi2:', chi2, '  ', label, ' refinement'
        write(8, '(A,I3,/,A,G10.3,A,G10.3,A,F8.2,A,G10.3)') ' => Conventional Rietveld R-factors for Pattern:', 1, &
            ' => Rp:', crp, ' Rwp:', crwp, ' Rexp:', crexp, ' Chi2:', cchi2
        write(8, '(A,G10.3,A,G11.4,/,A,F9.4,A,F10.4)') ' => Deviance: ', devi, '     Dev*  : ', devs, &
            ' => DW-Stat.: ', dws, '     DW-exp: ', dwexp
        if (b == 0) then
          write(2, '(A,4G11.4)') 'RFAR ', rp, rwp, rexp, chi2
          write(2, '(A,4G11.4,I8)') 'RFAC ', crp, crwp, crexp, cchi2, n - npar
          write(2, '(A,4G11.4)') 'DEVA ', devi, devs, dws, dwexp
          write(7, '(A,F8.3)') ' => N-sigma of the GoF: ', nsig
          write(8, '(A,F8.3)') ' => N-sigma of the GoF: ', nsig
        else
          write(2, '(A,4G11.4)') 'RFBR ', rp, rwp, rexp, chi2
          write(2, '(A,4G11.4,I8)') 'RFBC ', crp, crwp, crexp, cchi2, n - npar
          write(2, '(A,4G11.4)') 'DEVB ', devi, devs, dws, dwexp
          write(7, '(A,F12.3)') ' => N-sigma of the GoF: ', nsig
          write(8, '(A,F12.3)') ' => N-sigma of the GoF: ', nsig
        end if
      end if
    end do
  end subroutine

  ! The Bragg R-factors of phase p in pattern 1: no reflection takes a point.
  subroutine bragg_factors(p)
    integer, intent(in) :: p
    write(7, '(/,A,I3)') ' => ---------> Pattern#', 1
    write(7, '(A,I3,2(/,A,G10.3))') ' => Phase:', p, ' =>    Bragg R-factor:', 0.0, ' =>    RF-factor     :', 0.0
  end subroutine

  subroutine cw()
    real :: at(2,8), code(2,8), d(8), sg(8), g(19), gd(19), gs(19), gcode(19)
    integer :: kat(2,8), kg(19), cyc, code123, a, s, j
    real :: scale, dscale, sscale
    character(len=6) :: lab(2)
    character(len=20) :: spg20
    logical :: sum
    integer :: spc(2), mult(2)
    call open_files('golden_cw')
    rjac = (/ 4.0e-8, 9.0e-4, 1.0e-6, 2.25, 1.0e-10, 6.25 /)
    numpar = 0; numpar(2) = 1; vlim1 = 0.0; vlim2 = 0.0; vlim1(2) = 0.0; vlim2(2) = 0.6
    nre = 1
    lab(1) = 'Ba1'; lab(2) = 'O1'; spc = (/ 1, 2 /); mult = (/ 1, 3 /)
    at = 0.0; code = 0.0; kat = 0
    at(1,4) = 0.5; at(1,5) = 1.0; code(1,4) = 1.0; kat(1,4) = 2
    at(2,1) = 0.25; at(2,2) = -0.25; at(2,4) = 0.8; at(2,5) = 3.0
    code(2,1) = 1.0; kat(2,1) = 1; code(2,2) = -1.0; kat(2,2) = 1; code(2,5) = 1.0; kat(2,5) = 6
    g = 0.0; gcode = 0.0; kg = 0
    g(1) = 0.015; gcode(1) = 1.0; kg(1) = 3
    g(14:19) = (/ 120.5, -3.25, 0.5, 0.0, 0.0, 0.0 /); gcode(14) = 1.0; kg(14) = 4
    scale = 0.00125
    do cyc = 3, 4
      if (cyc == 3) then
        code123 = 0; vx = (/ 0.0012, 0.25, -0.0125, 3.5, 0.0001, 0.0 /)
      else
        code123 = 123; vx = 0.0
      end if
      sum = code123 == 123
      call reset_cycle()
      call cycle_head(cyc, code123, 6)
      call phase_head(1, 'BaO test', 'P m -3 m', 57, '/2', sum, .false.)
      if (sum) then
        spg20 = 'P m -3 m'
        write(2, '(A,A20)') 'SPGR ', spg20
        write(2, '(A,I4)') 'NATM ', 2
        write(2, '(A,4I4)') 'COND ', 0, 0, 0, 0
        write(8, '(/,A,/)') ' ==> ATOM PARAMETERS:'
        write(8, '(A)') '  Name      x     sx       y     sy       z      sz      B   sB   occ. socc.  Mult'
      end if
      do a = 1, 2
        do s = 1, 8
          call move(at(a,s), code(a,s), kat(a,s), 0.5, d(s), sg(s))
          if (sg(s) >= 1.0) sg(s) = 0.999999
        end do
        if (sum) then
          write(2, '(A,A,5F10.5,2I3,I5)') 'ATOM ', lab(a), (at(a,s), s=1,5), 0, 0, spc(a)
          write(2, '(A,5F10.5)') 'SIGM     ', (sg(s), s=1,5)
        end if
        write(7, '(1X,A,2X,5(3F8.5,1X))') lab(a), (at(a,s), d(s), sg(s), s=1,5)
        if (sum) write(8, '(1X,A,1X,3(F8.5,"(",I4,") "),2(F6.3,"(",I3,") "),I4)') lab(a), &
            at(a,1), int(sg(1)*100000.0*1.0), at(a,2), int(sg(2)*100000.0*1.0), &
            at(a,3), int(sg(3)*100000.0*1.0), at(a,4), int(sg(4)*1000.0), at(a,5), int(sg(5)*1000.0), mult(a)
      end do
      call move(scale, 1.0, 5, 1.0, dscale, sscale)
      write(7, '(/,A,I3)') ' ==> PROFILE PARAMETERS FOR PATTERN#', 1
      if (sum) write(8, '(/,A,I3)') ' ==> PROFILE PARAMETERS FOR PATTERN#', 1
      if (sum) call cell_summary(4.0, 0)
      call profile_forms(0, 7, scale, dscale, sscale, (/ 0.004133, -0.007618, 0.006255, 0.018961 /), 4.0, sum)
      do j = 1, 19
        call move(g(j), gcode(j), kg(j), 1.0, gd(j), gs(j))
      end do
      write(7, '(/,A,I3,/)') ' ==> GLOBAL PARAMETERS FOR PATTERN#', 1
      if (sum) write(8, '(/,A,I3,/)') ' ==> GLOBAL PARAMETERS FOR PATTERN#', 1
      write(7, '(/," => Zero-point: ",3F10.4)') g(1), gd(1), gs(1)
      if (sum) then
        write(8, '(/," => Zero-point: ",2F10.4)') g(1), gs(1)
        write(2, '(A,2F10.5)') 'ZERO ', g(1), gs(1)
      end if
      write(7, '(A,/,(5X,3G12.5))') ' => Background Polynomial Parameters ==>', (g(j), gd(j), gs(j), j=14,19)
      if (sum) then
        write(8, '(A,/,(29X,2G12.5))') ' => Background Polynomial Parameters ==>', (g(j), gs(j), j=14,19)
        write(8, '(A)') ' '
        write(2, '(A,6G12.4)') 'BACK ', (g(j), j=14,19)
        write(2, '(A,6G12.4)') 'SIGM ', (gs(j), j=14,19)
      end if
      write(7, '(/,A,3F8.4)') ' => Cos( theta)-shift parameter : ', g(2), gd(2), gs(2)
      write(7, '(A,3F8.4)') ' => Sin(2theta)-shift parameter : ', g(3), gd(3), gs(3)
      if (sum) then
        write(8, '(A,2F8.4)') ' => Cos( theta)-shift parameter : ', g(2), gs(2)
        write(8, '(A,2F8.4)') ' => Sin(2theta)-shift parameter : ', g(3), gs(3)
      end if
      call agreement(6, cyc, sum, 'L.S.')
      call limits_and_chi2(sum)
      call bragg_factors(1)
    end do
    call close_files()
  end subroutine

  ! ---- Time of flight -----------------------------------------------------
  subroutine tof()
    real :: g(37), gd(37), gs(37), gcode(37), scale, dscale, sscale
    integer :: kg(37), cyc, code123, j
    character(len=20) :: spg20
    logical :: sum
    character(len=*), parameter :: th(5) = (/ &
        ' => T.O.F.- Zero-Thermal component      :', ' => T.O.F.- dtt1t(    TOFo=dtt1t*dsp   ):', &
        ' => T.O.F.- dtt2t(TOF= TOFo - dtt2t/dsp):', ' => T.O.F.- X-cross-over (in 1/dsp)     :', &
        ' => T.O.F.- Width of cross-over in  dsp :' /)
    call open_files('golden_tof')
    rjac = 0.0
    rjac(1:5) = (/ 0.04, 0.25, 1.0e-4, 4.0e-4, 4.0 /)
    numpar = 0; nre = 0
    g = 0.0; gcode = 0.0; kg = 0
    g(1) = -5.5
    g(2) = 7012.25; gcode(2) = 1.0; kg(2) = 1
    g(3) = -1.75
    g(4:8) = (/ 3.5, 6990.0, 1.25, 2.5, 0.125 /); gcode(5) = 1.0; kg(5) = 2
    g(10) = 0.6; gcode(10) = 1.0; kg(10) = 3
    g(11) = 0.05; gcode(11) = 1.0; kg(11) = 4
    g(12) = 0.2
    g(14) = 250.0; g(15) = -12.5; g(37) = 0.75; gcode(14) = 1.0; kg(14) = 5
    scale = 1.0
    do cyc = 3, 4
      if (cyc == 3) then
        code123 = 0; vx = 0.0; vx(1:5) = (/ 1.5, -2.0, 0.05, -0.1, 10.0 /)
      else
        code123 = 123; vx = 0.0
      end if
      sum = code123 == 123
      call reset_cycle()
      call cycle_head(cyc, code123, 5)
      call phase_head(12, 'Profile matching phase', 'F m -3 m', 211, '  ', sum, .true.)
      if (sum) then
        spg20 = 'F m -3 m'
        write(2, '(A,A20)') 'SPGR ', spg20
        write(2, '(A,I4)') 'NATM ', 0
        write(2, '(A,4I4)') 'COND ', 2, 0, 0, 0
      end if
      call move(scale, 0.0, 0, 1.0, dscale, sscale)
      write(7, '(/,A,I3)') ' ==> PROFILE PARAMETERS FOR PATTERN#', 1
      if (sum) write(8, '(/,A,I3)') ' ==> PROFILE PARAMETERS FOR PATTERN#', 1
      if (sum) call cell_summary(5.25, 0)
      call profile_forms(1, 10, scale, dscale, sscale, (/ 0.0, 0.0, 0.0, 0.0 /), 5.25, sum)
      do j = 1, 37
        call move(g(j), gcode(j), kg(j), 1.0, gd(j), gs(j))
      end do
      write(7, '(/,A,I3,/)') ' ==> GLOBAL PARAMETERS FOR PATTERN#', 1
      if (sum) write(8, '(/,A,I3,/)') ' ==> GLOBAL PARAMETERS FOR PATTERN#', 1
      write(7, '(/," => Zero-point: ",3F10.4)') g(1), gd(1), gs(1)
      ! Microabsorption: P0 stays below 1; the first negative one is restored
      ! and its multiplier halved.
      if (g(10) > 1.0) stop 'unexpected P0'
      do j = 10, 12
        if (g(j) < 0.0) then
          g(j) = g(j) - gd(j)
          gcode(j) = gcode(j) * 0.5
          write(7, '(/,A,/,A)') ' ----> Warning! Some microabsorption parameter is negative!', &
              '    Program is fixing such parameters to previous values (s.d. unreliables)'
          exit
        end if
      end do
      write(7, '(/,A,/,3(1X,3F12.5,/))') ' => Microabsorption parameters ==> ', (g(j), gd(j), gs(j), j=10,12)
      if (sum) then
        write(8, '(/," => Zero-point: ",2F10.4)') g(1), gs(1)
        write(8, '(/,A,/,3(29X,2F12.5,/))') ' => Microabsorption parameters ==> ', (g(j), gs(j), j=10,12)
        write(2, '(A,2F10.5)') 'ZERO ', g(1), gs(1)
        write(2, '(A,6F10.5)') 'MICR ', g(10), gs(10), g(11), gs(11), g(12), gs(12)
      end if
      write(7, '(A,/,(5X,3G12.5))') ' =>  Chebychev Polynomials Background Parameters ==>', &
          (g(j), gd(j), gs(j), j=14,19)
      write(7, '(5X,3G12.5)') (g(j), gd(j), gs(j), j=20,25)
      write(7, '(5X,3G12.5)') (g(j), gd(j), gs(j), j=26,31)
      write(7, '(5X,3G12.5)') (g(j), gd(j), gs(j), j=32,37)
      if (sum) then
        write(8, '(A,/,(29X,2G12.5))') ' => Chebychev Polynomials Background Parameters ==>', (g(j), gs(j), j=14,19)
        write(8, '(29X,2G12.5)') (g(j), gs(j), j=20,25)
        write(8, '(29X,2G12.5)') (g(j), gs(j), j=26,31)
        write(8, '(29X,2G12.5)') (g(j), gs(j), j=32,37)
        write(8, '(A)') ' '
        write(2, '(A,6G12.4)') 'BACK ', (g(j), j=14,19)
        write(2, '(A,6G12.4)') 'SIGM ', (gs(j), j=14,19)
        write(2, '(A,6G12.4)') 'BACK ', (g(j), j=20,25)
        write(2, '(A,6G12.4)') 'SIGM ', (gs(j), j=20,25)
      end if
      write(7, '(/,A,3F10.2)') ' => T.O.F.- dtt1 (    TOFo=dtt1*dsp    ):', g(2), gd(2), gs(2)
      write(7, '(A,3F10.2)') ' => T.O.F.- dtt2 (TOF=TOFo+dtt2*dsp*dsp):', g(3), gd(3), gs(3)
      if (sum) then
        write(8, '(/,A,2F10.2)') ' => T.O.F.- dtt1 (    TOFo=dtt1*dsp    ):', g(2), gs(2)
        write(8, '(A,2F10.2)') ' => T.O.F.- dtt2 (TOF=TOFo+dtt2*dsp*dsp):', g(3), gs(3)
      end if
      do j = 1, 5
        write(7, '(A,3F10.4)') th(j), g(3+j), gd(3+j), gs(3+j)
      end do
      if (sum) then
        do j = 1, 5
          write(8, '(A,2F10.4)') th(j), g(3+j), gs(3+j)
        end do
      end if
      call agreement(5, cyc, sum, 'L.S.')
      call limits_and_chi2(sum)
      call bragg_factors(12)
    end do
    call close_files()
  end subroutine

end program gen_cycle_blocks
