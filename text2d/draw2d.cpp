// draw2d.cpp
