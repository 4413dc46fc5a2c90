// A
const x = {a:1,
  b:2}
// B
