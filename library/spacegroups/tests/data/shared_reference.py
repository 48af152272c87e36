"""Where the shared reference files lie: shared/reference/ beside the
checkout, or beside the folder that holds the checkout's work trees. Used by
the generators of this folder and of library/structure/tests/data."""
import os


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
