# bash completion of zoxpak: commands, switches, and file names where a file goes.
# Installed as share/bash-completion/completions/zoxpak.
_zoxpak() {
  local cur prev
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}
  if [[ $COMP_CWORD -eq 1 ]]; then
    COMPREPLY=($(compgen -W 'a l x t help --help --version' -- "$cur"))
    return
  fi
  case $prev in
    -sfx)
      COMPREPLY=($(compgen -W '32 64' -- "$cur") $(compgen -f -X '!*.exe' -- "$cur"))
      return ;;
    -z|-messages|-x)
      COMPREPLY=($(compgen -f -- "$cur"))
      return ;;
  esac
  local switches
  case ${COMP_WORDS[1]} in
    a) switches='-m0 -m1 -m2 -m3 -m4 -m5 -s -sfx -z -messages -strict -L -bd -x -x@ --' ;;
    l) switches='-v --' ;;
    x) switches='-y -o- -o+ -p -bd --' ;;
    t) switches='-y -p -bd --' ;;
    help) COMPREPLY=($(compgen -W 'a l x t' -- "$cur")); return ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$switches" -- "$cur"))
  else
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
}
complete -o filenames -F _zoxpak zoxpak
