import sys

    # BEGIN
    def greet(name):
    	return "hi " + name  # tab
    # END

class A:
    // BEGIN
    x = 1
    # END
