camera_constant 2
angular_tolerance 1
reciprocal_bases
1e30 1e30 90 0 C
0.2 0.3 80 0 Q
end_reciprocal_bases
