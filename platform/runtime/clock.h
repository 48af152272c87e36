// Time: process CPU seconds and the wall-clock date and time, both injectable
// so that listings with time stamps can be tested byte for byte.
// Uses: nothing beyond the standard library.
#pragma once
#include <functional>
#include <string>

namespace qv::runtime {

struct Date_Time {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

double Cpu_Seconds();          // processor time used by the process so far
Date_Time Current_Date_Time();  // local time of day, with milliseconds

// The run time's date and time texts: "yyyymmdd" and "hhmmss.sss".
void Date_And_Time_Texts(std::string& date, std::string& time);

// Injection for tests; an empty function restores the system source.
void Set_Clock_Source(std::function<Date_Time()> source);
void Set_Cpu_Source(std::function<double()> source);

}  // namespace runtime
