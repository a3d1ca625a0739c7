{
 "app": "Liquefaction",
 "version": 2,
 "cases": [
  {
   "title": "サンプル",
   "M": 7.5,
   "gwl": 0.3,
   "accels": [
    150.0,
    200.0
   ],
   "split_gwl": false,
   "layers": [
    {
     "z": 1.3,
     "N": 3,
     "g": 17.5,
     "Fc": 10
    },
    [
     2.3,
     4,
     17.5,
     10
    ]
   ],
   "comment": "",
   "comment_print": true
  }
 ]
}