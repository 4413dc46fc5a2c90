a
  // BEGIN
  one
  two
  three
  four
  // END
