# Sourced by setup.sh and test.sh: a line for each step as it starts, and its time when it is done.
# While a step runs longer, a terminal sees its progress in place every second; a log (output
# that is no terminal) gets a progress line every few seconds, so it is never silent for long.

# shown <path>: the path as the user reaches it from the current folder.
shown() {
    local path=$1
    [[ $path == "$PWD"/* ]] && path=${path#"$PWD"/}
    printf '%s' "$path"
}

# step <text>: prints the step as it starts and remembers when it started.
step() {
    STEP_STARTED=$SECONDS
    printf '%s\n' "$1"
}

# step_done [text]: prints "done" (or the text) with the time since the step started.
step_done() {
    printf '  %s in %d s\n' "${1:-done}" $((SECONDS - STEP_STARTED))
}

# wait_with_progress <progress command> <pid>...: waits for the processes; while they run, shows
# what the progress command prints (and the time so far). Answers 0; the caller waits for each pid
# for its status.
wait_with_progress() {
    local progress=$1 started=$SECONDS pid running last_line=$SECONDS
    shift
    for (( ;; )); do
        running=0
        for pid in "$@"; do kill -0 "$pid" 2>/dev/null && running=1; done
        ((running)) || break
        sleep 1
        if [[ -t 1 ]]; then
            printf '\r  %s (%d s)\033[K' "$($progress)" $((SECONDS - started))
        elif ((SECONDS - last_line >= 5)); then
            printf '  %s (%d s)\n' "$($progress)" $((SECONDS - started))
            last_line=$SECONDS
        fi
    done
    [[ -t 1 ]] && printf '\r\033[K'
    return 0
}

# still_running: the progress of a step that has no measure of its own.
still_running() { printf 'running'; }
