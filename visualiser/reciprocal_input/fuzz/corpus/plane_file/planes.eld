camera_constant 2
angular_tolerance x
reciprocal_bases
0.1 0.2 90 0 C
0.2 0.3 80 ! lab
0.2 0.3 70 5 Q
0 1 90
1 nan 2
end_reciprocal_bases
