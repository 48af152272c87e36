# A display test on a machine without an X server to start: it fails, naming
# what to install.
message(FATAL_ERROR "${WHAT}")
