# Prints "START LENGTH" lines of found files in ascending order inside an
# image of `image` bytes, together exactly 1 GiB. A fixed generator makes
# every run copy the same ranges (its products stay exact in awk's doubles).
BEGIN {
  total = 1073741824
  seed = 12345
  at = 0
  while (total > 0) {
    seed = (seed * 16807) % 2147483647
    gap = (seed % 64) * 512
    seed = (seed * 16807) % 2147483647
    length_ = 16384 + (seed % 6291456)
    if (length_ > total) length_ = total
    at += gap
    if (at + length_ > image) { print "image too small for the ranges" > "/dev/stderr"; exit 1 }
    print at, length_
    at += length_
    at += (512 - at % 512) % 512
    total -= length_
  }
}
