"""Where the shared reference files lie: shared/reference/ beside the
checkout, or beside a folder above it (the one that holds the checkout's
work trees). Used by the generators and checks of the whole tree that read
those files: a clone without them skips its opt-in checks, which end with
status 77 and the file they need named."""
import os
import sys


def shared_reference(name):
    """The path of shared/reference/<name> in the nearest folder above this
    one that has it, or None."""
    d = os.path.dirname(os.path.abspath(__file__))
    while d != os.path.dirname(d):
        d = os.path.dirname(d)
        p = os.path.join(d, 'shared', 'reference', name)
        if os.path.exists(p):
            return p
    return None


class MissingReference(SystemExit):
    """Ends a script that needs a file of shared/reference/ which is in no
    folder above the checkout: status 77, which the opt-in checks
    (cmake/run_regen.py, CTest) count as skipped."""


def reference_file(name):
    """The path of shared/reference/<name> in the nearest folder above this
    one that has it. Without one, says on standard error which file the
    script needs and ends it (MissingReference)."""
    p = shared_reference(name)
    if p is None:
        checkout = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), *['..'] * 4))
        print('%s: needs shared/reference/%s, which is in no folder above the checkout %s'
              % (os.path.basename(sys.argv[0]), name, checkout), file=sys.stderr)
        raise MissingReference(77)
    return p
