// font.cpp
