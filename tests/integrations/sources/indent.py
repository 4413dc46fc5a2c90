def f():
    # BEGIN
    if x:
        y()
  z
    # END
