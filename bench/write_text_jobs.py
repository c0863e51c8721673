#!/usr/bin/env python3
# Writes COUNT small text jobs job1.txt .. jobCOUNT.txt into FOLDER, one second apart in
# age and all at least a minute old, so the oldest first is also the first by name.
#   usage: bench/write_text_jobs.py FOLDER COUNT
import os
import sys
import time

folder, count = sys.argv[1], int(sys.argv[2])
base = int(time.time()) - count - 60
for i in range(1, count + 1):
    path = os.path.join(folder, "job%d.txt" % i)
    with open(path, "wb") as f:
        f.write(b"job %d\r\n" % i)
    os.utime(path, (base + i, base + i))
