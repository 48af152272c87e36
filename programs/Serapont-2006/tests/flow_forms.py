#!/usr/bin/python3
"""The plotter's automatic path used by hand on a simulated pattern in one
of the forms other programs hand a pattern over (real input events):

    flow_forms.py SERAPONT NAME FORM FORMS_DIR WORK        (under xvfb-run)

NAME names a pattern of FORMS_DIR (examples/peak_fitting/forms: NAME.xy,
counts, and NAME.truth) and FORM one of the forms its check_forms.py makes
of it: half_step_times0.001 is the pattern interpolated onto half its step
and divided by 1000, whose noise the fitter once read as 0 because the
stretches of the peaks it leaves out hid which points are the pattern's
own; comment_block_header is the pattern as counts under a header in a
comment block, "/*" to "*/", as other programs begin their .xye files, which
the reader once refused at its first line; xrdml is the pattern as counts
in an XRDML file of the layout PANalytical's software writes since version
1.5 of the format (each scan's counts under "counts", CR LF line ends),
which the reader once refused for want of an "intensities" element;
xrdml_attenuated is the same with the counts above 2000 taken behind an
attenuator of factor 22.5 and the scan's attenuation factors, which the
reader once passed over, reading the peaks' tops cut 22.5 times;
xrdml_list_positions is the same as xrdml with the 2theta axis given as a
list of positions, one for each count, as that software writes a scan of
no constant step, which the reader once refused;
gsas_fxye is the pattern with its counts' deviations in a GSAS file as
GSAS-II writes it (binning "CONS", data type FXYE, x in hundredths of a
degree), opened from the File menu and its format chosen by mouse in the
plotter's format dialog, which the reader once read as a pattern of zeros;
dmc_blank_end is the pattern as counts in a DMC/HRPT file without standard
deviations whose counts are followed by a blank line, as an editor or a
script leaves it, opened and its format chosen the same way, which the
reader once refused, taking the blank line for ten deviations of 0;
highscore_csv is the pattern as counts in a csv file as HighScore exports
it (its own header keys with units in brackets, no "No. of points", CR LF
line ends), which the reader once refused for want of that count;
uxd_angle_column is the pattern as counts in a DIFFRAC UXD file whose
range block gives each line's 2theta and neither _START nor _STEPSIZE,
which the reader once refused for want of a step;
windows_marks is the pattern as counts in an .xy file as Windows tools
leave it: a UTF-8 byte order mark before the first point, CR LF line ends
and a DOS end-of-file character after the last line, which the reader
once read without its first point (the mark made it a title) and refused
at the end-of-file character; the window must start at the first point.
dead_channels is the pattern as counts with dead channels (points of 0,
sigma 1: four alone, a run of three, a gap of twelve and the first 30),
each of which once pulled the background line down to it and drew scores
of peaks about it, missing clear lines; the listing must name the 48
points it left out (the first point is the window's edge, which no fit
takes), and the fit give no more than 1.5 times the pattern's lines,
plus 3.
comma_separated is the pattern as counts in an .xy file whose numbers are
parted by a comma and a blank, under "##" lines, as a mineral database
writes its patterns, which the reader once refused at its first point.
spreadsheet_csv is the pattern as counts in a .csv of two columns under a
row of column titles, CR LF, as a spreadsheet or a script exports it,
which the plotter once handed to the reader of HighScore's csv, and that
refused it at its end; decimal_comma_csv is the same as a spreadsheet
saves it where the comma is the decimal mark (semicolons between the
columns), opened from the File menu, which the reader once refused, its
header running to the end;
decimal_comma_xy is the pattern as counts in an .xy file under a row of
column titles, a tab between the columns and the comma for the decimal
mark, as programs export text where the comma is the decimal mark, which
the reader once refused at its first point.
reverse_scan is the pattern as counts in an .xy file of its points from
the last to the first, as a scan taken from high angle to low is written,
which the plotter once refused ("xmin value >= xmax value").
per_monitor is the pattern divided by a monitor of 10^6 counts with its
sigmas, counts per monitor count as a reduction program writes them, whose
variances under 1e-6 the reader once took for none (each 1.0): the
detection then found no peak and the plotter said "! No peak detected !".
counts is the file of FORMS_DIR as it is: rutile_lab, whose first points
the detection read as a top before the window's first point, which made
the fit refuse the job with an error box; baddeleyite_lab_less_background,
whose automatic fit asked "Convergence not reached!" where its whole model
ended on a matrix that read as singular. savgol7 of rutile_lab_c ended its
last fit on a singular matrix (the strongest line and its K-alpha2
companion 0.07 deg apart) and asked the same; the Warning box now says
that no deviation is known. smooth5 of rock_salt_lab asked it after a fit
with its shapes held, before the last fit.
Every other pattern is given on the command line; the menus, dialogs and keys
are those of flow_auto_fit.py (Background and Profile fitting detected
from the Tools menu, 500 cycles typed, "Vary all backg. points" clicked,
the result box answered by Return, File -> Exit). On disk, as the headless
check holds them: the fitting window over the whole pattern, every clear
line found, no area of 0 or less, no peak under three deviations of the
noise at its top, no error box, and an Information box only on a fit that
passes these.
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import flow  # noqa: E402
import flow_auto_fit as auto  # noqa: E402


def write_xrdml(path, name, x, y, attenuated=False, listed=False):
    """Counts on a constant step as an XRDML measurement of version 1.5;
    `attenuated`, the counts above 2000 taken behind an attenuator of
    factor 22.5, as the diffractometer's automatic attenuator takes them,
    with the scan's factors; `listed`, the 2theta axis as the list of the
    positions of the counts instead of its start and end."""
    factors = [22.5 if v > 2000 else 1.0 for v in y]
    counted = [round(v / f) for v, f in zip(y, factors)] if attenuated else [round(v) for v in y]
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<xrdMeasurements xmlns="http://www.xrdml.com/XRDMeasurement/1.5" status="Completed">',
        '\t<sample type="To be analyzed">', '\t\t<id>' + name + '</id>', '\t</sample>',
        '\t<xrdMeasurement measurementType="Scan" status="Completed" sampleMode="Reflection">',
        '\t\t<usedWavelength intended="K-Alpha 1">',
        '\t\t\t<kAlpha1 unit="Angstrom">1.5405980</kAlpha1>',
        '\t\t\t<kAlpha2 unit="Angstrom">1.5443900</kAlpha2>',
        '\t\t\t<kBeta unit="Angstrom">1.3922500</kBeta>',
        '\t\t\t<ratioKAlpha2KAlpha1>0.5000</ratioKAlpha2KAlpha1>',
        '\t\t</usedWavelength>',
        '\t\t<scan appendNumber="0" mode="Continuous" scanAxis="Gonio" status="Completed">',
        '\t\t\t<dataPoints>',
        '\t\t\t\t<positions axis="2Theta" unit="deg">',
        *(['\t\t\t\t\t<listPositions>' + " ".join("%.4f" % v for v in x) + '</listPositions>'] if listed else
          ['\t\t\t\t\t<startPosition>%.4f</startPosition>' % x[0],
           '\t\t\t\t\t<endPosition>%.4f</endPosition>' % x[-1]]),
        '\t\t\t\t</positions>',
        '\t\t\t\t<positions axis="Omega" unit="deg">',
        '\t\t\t\t\t<startPosition>%.4f</startPosition>' % (x[0] / 2),
        '\t\t\t\t\t<endPosition>%.4f</endPosition>' % (x[-1] / 2),
        '\t\t\t\t</positions>',
        '\t\t\t\t<commonCountingTime unit="seconds">1.00</commonCountingTime>',
        *(['\t\t\t\t<beamAttenuationFactors>' + " ".join("%g" % f for f in factors) + '</beamAttenuationFactors>']
          if attenuated else []),
        '\t\t\t\t<counts unit="counts">' + " ".join("%d" % v for v in counted) + '</counts>',
        '\t\t\t</dataPoints>', '\t\t</scan>', '\t</xrdMeasurement>', '</xrdMeasurements>']
    with open(path, "w", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")


def write_fxye(path, name, x, y, s):
    """x, y and sigma as a GSAS-II FXYE bank, x in hundredths of a degree."""
    with open(path, "w") as f:
        f.write("%s, simulated counts\nInstrument parameter file:%s.prm\n" % (name, name))
        f.write("BANK 1 %d %d CONS %.2f %.2f 0 0 FXYE\n" % (len(x), len(x), 100 * x[0], 100 * (x[1] - x[0])))
        for i in range(len(x)):
            f.write("%15.4f %15.6g %15.6g\n" % (100 * x[i], y[i], s[i]))


def write_dmc(path, name, x, y):
    """Counts as a DMC/HRPT file: two lines of text, the range, the counts
    ten to a line in eight columns, then a blank line."""
    with open(path, "w") as f:
        f.write("%s, simulated counts\nDMC  lambda 2.4500\n%.3f %.3f %.3f\n" % (name, x[0], x[1] - x[0], x[-1]))
        for k in range(0, len(y), 10):
            f.write("".join("%8d" % round(v) for v in y[k:k + 10]) + "\n")
        f.write("\n")


def write_highscore_csv(path, name, x, y):
    """Counts as HighScore's csv export: a header of its own keys, then
    "[Scan points]", the column headings and a point a line, CR LF."""
    step = x[1] - x[0]
    head = ["[Measurement conditions]", 'File name,"C:\\XRD\\%s.xrdml"' % name,
            'Sample identification,"%s"' % name, 'Scan axis,"Gonio"',
            "Start position [\u00b02Th.],%.4f" % x[0], "End position [\u00b02Th.],%.4f" % x[-1],
            "Step size [\u00b02Th.],%.4f" % step, "Scan step time [s],1.0000", 'Anode material,"Cu"',
            "K-Alpha1 [\u00c5],1.54060", "K-Alpha2 [\u00c5],1.54443", "", "[Scan points]", "Angle,Intensity"]
    with open(path, "w", encoding="utf-8", newline="\r\n") as f:
        f.write("\n".join(head) + "\n")
        for xi, yi in zip(x, y):
            f.write("%.4f,%.2f\n" % (xi, yi))


def write_uxd_angle_column(path, name, x, y):
    """Counts as a DIFFRAC UXD file: a file header, a range block without
    _START or _STEPSIZE, then "_2THETACOUNTS" and a 2theta and a count a
    line, CR LF."""
    head = ["; %s, simulated counts" % name, "_FILEVERSION=1", "_SAMPLE='%s'" % name, "_WL1=1.540600",
            "_WL2=1.544390", "_WLRATIO=0.500000", "; (Data for Range number 1)", "_DRIVE='COUPLED'",
            "_STEPTIME=1.000000", "_STEPMODE='C'", "_2THETACOUNTS"]
    with open(path, "w", newline="\r\n") as f:
        f.write("\n".join(head) + "\n")
        for xi, yi in zip(x, y):
            f.write("%12.4f%12d\n" % (xi, round(yi)))


def open_from_menu(file):
    """File -> Open Pattern file, the file chosen, by a plotter started
    without one: a file whose extension it knows asks no format."""
    flow.find("Loading preferences file")
    flow.keys("Return")
    flow.find(auto.TITLE)
    flow.keys("alt+f", "Return")
    flow.choose_file(file, ".*")


def open_in_format(work, file, radio):
    """open_from_menu(file); the plotter asks the format of a file whose
    extension it does not know: the format's radio button clicked, then OK
    by Return."""
    open_from_menu(file)
    d = flow.find("Format of the data file")
    flow.click(d, *radio)
    flow.grab(os.path.join(work, "format_chosen.png"), d)
    flow.keys("Return")
    flow.gone("Format of the data file")


# "GSAS (CW)" and "DMC, HRPT PSI" in the format dialog, in its window's pixels.
GSAS_CW_RADIO, DMC_RADIO = (28, 125), (28, 99)


def main():
    program, name, form, forms_dir, work = sys.argv[1:]
    sys.path.insert(0, forms_dir)
    import check_forms  # noqa: E402
    from peak_runs import rows, transcript_boxes  # noqa: E402

    data = rows(os.path.join(forms_dir, name + ".xy"))
    made = {f: (fx, fy, fs) for f, fx, fy, fs in check_forms.forms([r[0] for r in data], [r[1] for r in data], name)}
    header = form == "comment_block_header"
    attenuated = form == "xrdml_attenuated"
    listed = form == "xrdml_list_positions"
    xrdml = form == "xrdml" or attenuated or listed
    fxye = form == "gsas_fxye"
    dmc = form == "dmc_blank_end"
    csv = form == "highscore_csv"
    uxd = form == "uxd_angle_column"
    marks = form == "windows_marks"
    commas = form == "comma_separated"
    sheet = form in ("spreadsheet_csv", "decimal_comma_csv", "decimal_comma_xy")
    reverse = form == "reverse_scan"
    dead = form in ("dead_channels", "few_counts_dead_channels")
    few = form.startswith("few_counts")
    chosen = fxye or dmc  # a file whose format is chosen in the dialog
    from_menu = form == "decimal_comma_csv"  # a file chosen from the File menu
    x, y, s = made["counts" if header or xrdml or dmc or csv or uxd or marks or commas or sheet or reverse else "sqrt_sigma" if fxye
                   else form]
    file = name + (".xrdml" if xrdml else ".fxye" if fxye else ".dmc" if dmc else ".csv" if csv or (sheet and form != "decimal_comma_xy")
                   else ".uxd" if uxd else ".xy")
    transcript = os.path.join(work, "transcript.txt")
    # The pattern is in the work folder before the plotter starts and reads it.
    with tempfile.TemporaryDirectory() as staging:
        path = os.path.join(staging, file)
        if xrdml:
            write_xrdml(path, name, x, y, attenuated, listed)
        elif fxye:
            write_fxye(path, name, x, y, s)
        elif dmc:
            write_dmc(path, name, x, y)
        elif csv:
            write_highscore_csv(path, name, x, y)
        elif uxd:
            write_uxd_angle_column(path, name, x, y)
        elif commas:
            with open(path, "w") as f:
                f.write("##NAMES=%s\n##DESCRIPTION=simulated counts\n" % name
                        + "".join("%.4f, %.2f\n" % (xi, yi) for xi, yi in zip(x, y)) + "##END=\n")
        elif sheet:
            with open(path, "w", newline="\r\n") as f:
                if form == "spreadsheet_csv":
                    f.write("2Theta,Intensity\n" + "".join("%.4f,%g\n" % (xi, yi) for xi, yi in zip(x, y)))
                elif form == "decimal_comma_xy":
                    f.write("2Theta\tIntensity\n" + "".join(("%.4f\t%g\n" % (xi, yi)).replace(".", ",")
                                                              for xi, yi in zip(x, y)))
                else:
                    f.write("2Theta;Intensity\n" + "".join(("%.4f;%g\n" % (xi, yi)).replace(".", ",")
                                                            for xi, yi in zip(x, y)))
        elif reverse:
            with open(path, "w") as f:
                f.write("".join("%.4f %g\n" % (xi, yi) for xi, yi in reversed(list(zip(x, y)))))
        elif marks:
            with open(path, "wb") as f:
                f.write(b"\xef\xbb\xbf" + "".join("%.4f %g\r\n" % (xi, yi) for xi, yi in zip(x, y)).encode() + b"\x1a")
        else:
            check_forms.place_form(path, name, form, x, y, s)
        if header:
            with open(path) as f:
                points = f.read()
            with open(path, "w") as f:
                f.write("/*\n# " + name + ", simulated counts\n# 2theta  counts\n*/\n" + points)
        flow.start([program] if chosen or from_menu else [program, file], work, files=[path],
                   env={"QUORVANE": os.path.join(work, "install"), "GUIKIT_TRANSCRIPT": transcript}, dirs=["install"])
    if chosen:
        open_in_format(work, file, GSAS_CW_RADIO if fxye else DMC_RADIO)
    elif from_menu:
        open_from_menu(file)
    d = auto.detect_and_start(work, auto.START_TITLE, work, preferences_box=not (chosen or from_menu))
    cycles, vary, start = auto.start_places(d)
    auto.start_fit(d, auto.START_TITLE, cycles, start, [vary])
    auto.answer_result_box(work)
    flow.wait_for("the result box written down", lambda: len(transcript_boxes(transcript)) >= 2, timeout=60)
    flow.find(auto.TITLE)
    flow.keys("alt+f", "x")
    flow.ended_cleanly("the plotter")
    boxes = transcript_boxes(transcript)[1:]
    # The attenuated counts are judged against the pattern's lines as well,
    # each a K-alpha doublet: the counts read as counted (the tops cut 22.5
    # times) gave three times as many peaks.
    truth = rows(os.path.join(forms_dir, name + ".truth"))
    # Fewer counts have fewer clear lines.
    scale = check_forms.few_counts_scale([r[1] for r in data]) if few else 1.0
    faults, n = check_forms.judge_folder(work, 0, boxes, x, s, check_forms.clear_lines(name, scale),
                                         2 * len(truth) if attenuated else len(truth) if dead else None,
                                         check_forms.lone_lines(name), check_forms.width_lines(truth, form))
    job = check_forms.fitted_job(work)
    if marks and job is not None and abs(job["x_lo"] - x[0]) > 1e-4:
        faults.append("the window starts at %.4f, not at the first point %.4f" % (job["x_lo"], x[0]))
    if dead:
        listing = [f for f in os.listdir(work) if f.endswith("_pf.out")]
        told = [l for f in listing for l in open(os.path.join(work, f)) if "dead channels" in l]
        if not told or told[-1].split(":")[-1].split() != ["48"]:
            faults.append("the listing names no 48 dead channels left out: %s" % (told[-1].strip() if told else "none"))
    # Less its K-alpha2, in two columns, the pattern's noise is weighed as
    # its points show it: its chi-square is about that of its counts (1.04),
    # not twice it as when the points were taken for counts.
    if form == "kalpha2_stripped":
        chi2 = check_forms.listing_chi2(work)
        if chi2 is None or chi2 > 1.5:
            faults.append("the chi-square %s, above 1.5: the noise is not weighed as the points show it" % chi2)
    # Values less their background: what is left of it below 0 is no
    # fault, and a fit that passes every check ends on an Information box.
    if form == "background_subtracted" and not faults and (not boxes or boxes[-1][0] != "Information Message"):
        faults.append("the result box '%s' on a fit that passes: %s" % (boxes[-1][0] if boxes else "none",
                                                                       boxes[-1][1][:300] if boxes else ""))
    if faults:
        flow.fail("%s %s by hand: %s" % (name, form, "; ".join(faults)))
    print("Serapont-2006: %s %s by hand: %d peaks, every clear line, the result box '%s'"
          % (name, form, n, boxes[-1][0] if boxes else "none"))


if __name__ == "__main__":
    main()
