#include <gtest/gtest.h>
int main_platzhalter = 0;
