#!/usr/bin/python3
"""Tor_Pelu on the new settings users type: a blank answer or the identity
a,b,c is none; a setting that does not read, or whose determinant is not 1,
is refused with the message of the other calculators, named again on
standard error at the end, and asked for again, so that the answers after
it stay in step (the next group of the file is still found and written); a
setting that reads is written. Each session looks up Pnma by its OG symbol,
answers the setting question, then looks up Litvin number 502 and ends with
"0".

    refusals.py TOR_PELU BUILD_DIR WORK
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import console_cases as cc  # noqa: E402

program, build, work = sys.argv[1], sys.argv[2], sys.argv[3]
ENV = {"QUORVANE": os.path.abspath(build)}
ENTRY = " Group Ordering Number (BNS):"


def session(*setting_answers):
    """Style 1, option 2 with Pnma, the answers to the setting questions, the
    pause, option 1 with 502, no setting, the pause, and the end."""
    return "1\n2\nPnma\n" + "".join(a + "\n" for a in setting_answers) + "\n1\n502\n\n\n0\n"


def entries(n):
    """The results file holds n group entries: the session went on in step."""
    def check(folder, out, err):
        path = os.path.join(folder, "tor_pelu_results.txt")
        if not os.path.exists(path):
            return ["no results file"]
        with open(path) as f:
            got = f.read().count(ENTRY)
        return [] if got == n else ["the results file holds %d entries, not %d" % (got, n)]
    return check


NO_SEPARATOR = " No appropriate separator (;) is present in the input string:"
CASES = [
    # Refused: the message, the question again (its blank answer is none),
    # the rest of the session read in step, the refusal on standard error.
    cc.Case("a matrix without an origin", stdin=session("a,a+b,c", ""), env=ENV, status=0,
            out=NO_SEPARATOR + "a,a+b,c",
            err=' => Tor_Pelu: the setting "a,a+b,c" was refused:' + NO_SEPARATOR + "a,a+b,c", check=entries(2)),
    cc.Case("a permutation without an origin", stdin=session("-b,a,c", ""), env=ENV, status=0,
            out=NO_SEPARATOR + "-b,a,c", err='the setting "-b,a,c" was refused', check=entries(2)),
    cc.Case("an origin of two components", stdin=session("b,a,-c;0,0", ""), env=ENV, status=0,
            out=" Bad origin setting...: 0,0", err='the setting "b,a,-c;0,0" was refused: Bad origin setting...: 0,0',
            check=entries(2)),
    cc.Case("a determinant of -1", stdin=session("-a,b,c;0,0,0", ""), env=ENV, status=0,
            out=" => The transformation matrix should have a determinant equal to ONE!",
            err='the setting "-a,b,c;0,0,0" was refused: => The transformation matrix should have a determinant '
                "equal to ONE!", check=entries(2)),
    # Refused, then given right: the entry in the new setting is written.
    cc.Case("a refused setting typed again right", stdin=session("-b,a,c", "-b,a,c;0,0,0", "d"), env=ENV,
            status=0, err='the setting "-b,a,c" was refused', check=entries(3)),
    # None: a blank answer and the identity, without a word.
    cc.Case("a blank setting", stdin=session(""), env=ENV, status=0, not_err="refused", check=entries(2)),
    cc.Case("the identity", stdin=session("a,b,c"), env=ENV, status=0, not_err="refused", check=entries(2)),
    cc.Case("the identity with blanks and capitals", stdin=session(" A, B, C"), env=ENV, status=0,
            not_err="refused", check=entries(2)),
    # Read: the shortest setting with an origin.
    cc.Case("a setting of eleven characters", stdin=session("b,a,-c;0,0,0", ""), env=ENV, status=0,
            not_err="refused", check=entries(3)),
]

sys.exit(cc.run_table(program, work, CASES))
