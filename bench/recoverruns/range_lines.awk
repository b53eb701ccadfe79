# The scanner's answers for a Recover run over the free ranges of Quorrel's
# map, as the quick-recovery window writes them: as many ranges as one line
# of the terminal holds (4,095 bytes) on each option line, each followed by
# the source line, then "q".
#   awk -v device=NODE -v size=BYTES -v tools=RESOURCES -v out=FOLDER -f range_lines.awk MAP
function flush() {
  if (list == "") return
  printf "-1 -r %s%s\n-d %s//\n", list, tail, device
  list = ""
}
/^VDB,Blankspace/ {
  tail = " -b 512 -x 11111 -e disk -t " size "  -a " tools "/MennickTypes// -p " out "//"
  count = substr($0, 15, 20) + 0
  for (k = 0; k < count; k++) {
    start = substr($0, 35 + 40 * k, 20) * 512
    length_ = substr($0, 55 + 40 * k, 20) * 512
    if (start < 0) continue
    range = sprintf("%.0f:%.0f", start, length_)
    if (list != "" && length("-1 -r " list "," range tail) > 4095) flush()
    list = list == "" ? range : list "," range
  }
  flush()
}
END { print "q" }
