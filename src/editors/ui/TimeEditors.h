#pragma once

// Opens the time editors from the installation window: timetables (TIM),
// the scheduler (SCH), holidays (PER, IVD) and the trades window (TRADES).
void registerTimeEditors();
