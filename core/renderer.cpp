// renderer.cpp
