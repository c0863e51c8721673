// The program block: one lock attempt, at most one run mode.
#pragma once

// The name of the instance lock.
extern const char* const kInstanceLockName;

// Takes the instance lock; without it returns at once, touching nothing. With it,
// runs the queue (ProcessSpool) when the command line holds an argument, provided no
// other queue run holds the spool lock (else it returns, touching nothing; a lock that
// cannot be taken for another reason raises, uInstanceLock.h), and the
// setup mode (RunPrinterSetup) when it holds none. Exceptions pass through; the lock is
// kept until FinaliseInstanceLock.
void Kestrin();
