# A script that returns ends the program with status 0, its output kept.
import plexo
print "script ran to its end"
