{
 "app": "Liquefaction",
 "version": 2,
 "cases": [
  {
   "title": "サンプル",
   "M": 7.5,
   "gwl": 0,
   "accels": [
    150.0,
    200.0
   ],
   "split_gwl": false,
   "layers": [
    {
     "z": 1.0,
     "N": 3,
     "g": 9.8,
     "Fc": 10
    }
   ],
   "comment": "",
   "comment_print": true
  },
  {
   "title": "サンプル",
   "M": 7.5,
   "gwl": 0,
   "accels": [
    150.0,
    200.0
   ],
   "split_gwl": false,
   "layers": [
    {
     "z": 1.0,
     "N": 3,
     "g": 5,
     "Fc": 10
    }
   ],
   "comment": "",
   "comment_print": true
  }
 ]
}