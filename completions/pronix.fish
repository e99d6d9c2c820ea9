# fish completion for pronix. Option names and descriptions as `pronix -h`
# shows them, and -h itself; -p and -d take a number, and there are no file
# arguments.
complete -c pronix -f
complete -c pronix -o d -x -d 'number of digits after prefix'
complete -c pronix -o h -d 'Print usage and exit'
complete -c pronix -o p -x -d 'number of letters starting the word'
complete -c pronix -o r -d 'repeat generating words until interrupted with ctrl+c'
complete -c pronix -o v -d 'Print version and exit'
complete -c pronix -o vv -d 'Print version with details and exit'
