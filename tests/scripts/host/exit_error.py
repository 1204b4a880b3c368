# Any other uncaught error: traceback, one line naming the error, status 1.
from __future__ import print_function
print("before the error")
def divide(a, b):
    return a / b
divide(1, 0)
print("never printed")
