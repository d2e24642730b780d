// The table helpers of the model tests, shared with the widget tests.
#include "../gridtables.cpp"
