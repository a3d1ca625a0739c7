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
     "z": 21,
     "N": 3,
     "g": 18,
     "Fc": 10
    },
    {
     "z": 25,
     "N": 5,
     "g": 18,
     "Fc": 10
    }
   ],
   "comment": "",
   "comment_print": true
  }
 ]
}