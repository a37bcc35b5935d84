# A busy machine of our own, shared by the Overview cost bench and the process churn check:
# `churn` starts a CPU-burning process every 0.3 s, each living 0.4-2.5 s, until it is killed.
churn() {
  while :; do
    life=$(awk -v r="$RANDOM" 'BEGIN { printf "%.2f", 0.4 + 2.1 * r / 32767 }')
    timeout "$life" sh -c 'while :; do :; done' &
    sleep 0.3
  done
}
