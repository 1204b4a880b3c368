// paths.cpp
