# SystemExit's status becomes the program's, through the interpreter's own handling.
print "before SystemExit"
raise SystemExit(3)
