# A script that returns ends the program with status 0, its output kept.
from __future__ import print_function
import plexo
print("script ran to its end")
