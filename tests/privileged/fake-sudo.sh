#!/bin/bash
# Stands in for sudo in the tests. The files next to it say what it does:
#   mode      nopassword | slow | password | giveup | notinsudoers | notallowed | onlytrue |
#             refuseone | debian | split
#   password  the password it accepts
#   refused   for `refuseone`, the name of the one program it refuses
# `notallowed` refuses every command, `onlytrue` every one but `true` (once
# the password is given, as sudo does for an account its rules allow some).
# `refuseone` asks nothing, as `nopassword`, but refuses a command that runs
# the program named in `refused`, also through another (nice -n -10 PROGRAM).
# Every answer it reads is appended to `received`, one a line; `prompted`
# appears once it has printed a prompt. `slow` asks nothing but takes a second
# before it runs the command (a loaded machine, a slow account lookup);
# `waiting` appears as it begins to wait.
here=$(dirname "$0")
mode=$(<"$here/mode")
prompt="[sudo] password for $USER: "
while [ $# -gt 0 ]; do
  case "$1" in
    -p) prompt=$2; shift 2 ;;
    -k) [ $# -eq 1 ] && exit 0; shift ;;
    -*) shift ;;
    *) break ;;
  esac
done
[ "$mode" = debian ] && prompt="[sudo] password for $USER: "
[ "$mode" = nopassword ] && exec "$@"
if [ "$mode" = refuseone ]; then
  for word in "$@"; do
    if [ "${word##*/}" = "$(<"$here/refused")" ]; then
      echo "Sorry, user $USER is not allowed to execute '$*' as root on testhost."
      exit 1
    fi
  done
  exec "$@"
fi
if [ "$mode" = slow ]; then
  : >"$here/waiting"
  sleep 1
  exec "$@"
fi

ask() {
  if [ "$mode" = split ]; then
    printf '%s' "${prompt:0:4}"
    sleep 0.2
    printf '%s' "${prompt:4}"
  else
    printf '%s' "$prompt"
  fi
  : >"$here/prompted"
  stty -echo 2>/dev/null
  IFS= read -r answer || exit 1
  printf '%s\n' "$answer" >>"$here/received"
  printf '\n'
}

for try in 1 2 3; do
  ask
  case "$mode" in
    notinsudoers) echo "$USER is not in the sudoers file."; exit 1 ;;
    notallowed) echo "Sorry, user $USER is not allowed to execute '$*' as root on testhost."; exit 1 ;;
  esac
  if [ "$answer" = "$(<"$here/password")" ]; then
    if [ "$mode" = onlytrue ] && [ "$1" != true ]; then
      echo "Sorry, user $USER is not allowed to execute '$*' as root on testhost."
      exit 1
    fi
    exec "$@"
  fi
  if [ "$mode" = giveup ]; then echo "sudo: 1 incorrect password attempt"; exit 1; fi
  [ $try -lt 3 ] && echo "Sorry, try again."
done
echo "sudo: 3 incorrect password attempts"
exit 1
